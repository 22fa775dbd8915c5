#pragma once
// ASCII case folding, for words a user may type in either case and the
// extensions of names. Pure.
#include <string>
#include <string_view>

namespace vorka {

// c made small when it is an ASCII capital letter; any other byte as it is.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// text with each ASCII capital letter made small; every other byte as it is.
inline std::string asciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = asciiLower(c);
  return lowered;
}

}  // namespace vorka
