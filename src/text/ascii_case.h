#pragma once
// ASCII case folding, for words a user may type in either case. Pure.
#include <string>
#include <string_view>

namespace vorka {

// text with each ASCII capital letter made small; every other byte as it is.
inline std::string asciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

}  // namespace vorka
