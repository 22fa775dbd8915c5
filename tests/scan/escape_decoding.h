#pragma once
// Reads the default record form's escapes back into bytes, for the tests
// and the fuzz target: the proof that a record names its file exactly.
#include <optional>
#include <string>
#include <string_view>

namespace vorka::testing {

// The bytes that escaped stands for; none when escaped is not in the form
// (a raw tab or line feed, a backslash that starts no escape, a bad octal
// escape).
inline std::optional<std::string> unescapeName(std::string_view escaped) {
  std::string bytes;
  for (std::size_t at = 0; at < escaped.size(); ++at) {
    const char c = escaped[at];
    if (c == '\t' || c == '\n') return std::nullopt;
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (++at == escaped.size()) return std::nullopt;
    switch (escaped[at]) {
      case '\\':
        bytes += '\\';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'n':
        bytes += '\n';
        break;
      default: {
        if (escaped.size() - at < 3) return std::nullopt;
        int value = 0;
        for (int i = 0; i < 3; ++i) {
          const char digit = escaped[at + static_cast<std::size_t>(i)];
          if (digit < '0' || digit > '7') return std::nullopt;
          value = value * 8 + (digit - '0');
        }
        if (value > 0xFF) return std::nullopt;
        bytes += static_cast<char>(value);
        at += 2;
      }
    }
  }
  return bytes;
}

}  // namespace vorka::testing
