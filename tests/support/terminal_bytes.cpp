#include "support/terminal_bytes.h"

#include <cstdint>

#include "text/printable.h"
#include "text/utf8_sequence.h"

namespace vorka::testing {
namespace {

// The length of the writer's escape sequence at bytes[at], 0 when there is
// none there.
std::size_t escapeLength(std::string_view bytes, std::size_t at) {
  const std::string_view rest = bytes.substr(at);
  if (rest.starts_with("\x1b[?25l") || rest.starts_with("\x1b[?25h")) return 6;
  if (!rest.starts_with("\x1b[")) return 0;
  std::size_t end = 2;
  while (end < rest.size() && ((rest[end] >= '0' && rest[end] <= '9') || rest[end] == ';'))
    ++end;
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
      const Utf8Sequence sequence = utf8SequenceAt(bytes, i);
      if (sequence.length == 0 || sequence.codePoint < 0xA0 ||
          !isPrintableCodePoint(sequence.codePoint)) {
        return i;
      }
      i += sequence.length;
    }
  }
  return bytes.size();
}

}  // namespace vorka::testing
