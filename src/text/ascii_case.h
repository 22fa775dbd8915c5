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

// c made a capital when it is an ASCII small letter; any other byte as it
// is (the letters a-z that vorka raises in its command tail).
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// text with each ASCII capital letter made small; every other byte as it is.
inline std::string asciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    c = asciiLower(c);
  return lowered;
}

}  // namespace vorka
