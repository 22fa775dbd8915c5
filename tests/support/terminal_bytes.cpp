#include "support/terminal_bytes.h"

#include <cstdint>

#include "console/display_cells.h"

namespace vorka::testing {
namespace {

// The code point of the valid, shortest-form UTF-8 sequence at bytes[at],
// with its length; length 0 when the bytes there are not one.
char32_t decodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  char32_t cp = 0;
  char32_t low = 0;
  length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, low = 0x80, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, low = 0x800, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, low = 0x10000, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - at < length) return length = 0, 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return length = 0, 0;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  if (cp < low || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return length = 0, 0;
  return cp;
}

// The length of the writer's escape sequence at bytes[at], 0 when there is
// none there.
std::size_t escapeLength(std::string_view bytes, std::size_t at) {
  const std::string_view rest = bytes.substr(at);
  if (rest.starts_with("\x1b[?25l") || rest.starts_with("\x1b[?25h")) return 6;
  if (!rest.starts_with("\x1b[")) return 0;
  std::size_t end = 2;
  while (end < rest.size() && ((rest[end] >= '0' && rest[end] <= '9') || rest[end] == ';')) ++end;
  return end < rest.size() && rest[end] == 'm' ? end + 1 : 0;
}

}  // namespace

std::size_t firstUnsafeByte(std::string_view bytes, bool escapes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == 0x1B) {
      const std::size_t length = escapes ? escapeLength(bytes, i) : 0;
      if (length == 0) return i;
      i += length;
    } else if (byte == '\r' || byte == '\n' || byte == '\a' || (byte >= 0x20 && byte < 0x7F)) {
      ++i;
    } else if (byte < 0x80) {
      return i;  // a C0 control or DEL
    } else {
      std::size_t length = 0;
      const char32_t cp = decodeUtf8(bytes, i, length);
      if (length == 0 || cp < 0xA0 || !isPrintableCodePoint(cp)) return i;
      i += length;
    }
  }
  return bytes.size();
}

}  // namespace vorka::testing
