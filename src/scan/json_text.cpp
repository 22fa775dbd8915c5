#include "scan/json_text.h"

#include "scan/utf8.h"

namespace vorka {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The short escape of a control character that has one; 0 for the others.
char shortEscape(unsigned char byte) {
  switch (byte) {
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

void appendControl(std::string& into, unsigned codePoint) {
  if (const char letter = shortEscape(static_cast<unsigned char>(codePoint)); letter != 0) {
    into += '\\';
    into += letter;
    return;
  }
  const char escape[6] = {'\\', 'u', '0', '0', kHexDigits[(codePoint >> 4) & 0xF],
                          kHexDigits[codePoint & 0xF]};
  into.append(escape, sizeof escape);
}

}  // namespace

void appendJsonString(std::string& into, std::string_view text) {
  into += '"';
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const std::size_t length = utf8SequenceLength(text, at);
      if (length == 0) {
        into += kReplacementCharacter;
        ++at;
      } else if (isC1Control(text, at, length)) {
        appendControl(into, static_cast<unsigned char>(text[at + 1]));
        at += length;
      } else {
        into.append(text.substr(at, length));
        at += length;
      }
      continue;
    }
    if (byte == '"' || byte == '\\') {
      into += '\\';
      into += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      appendControl(into, byte);
    } else {
      into += static_cast<char>(byte);
    }
    ++at;
  }
  into += '"';
}

void appendBase64(std::string& into, std::string_view bytes) {
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const unsigned group = static_cast<unsigned char>(bytes[at]) << 16 |
                           static_cast<unsigned char>(bytes[at + 1]) << 8 |
                           static_cast<unsigned char>(bytes[at + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) into += kBase64Digits[(group >> shift) & 0x3F];
  }
  const std::size_t rest = bytes.size() - at;
  if (rest == 0) return;
  unsigned group = static_cast<unsigned char>(bytes[at]) << 16;
  if (rest == 2) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
  into += kBase64Digits[(group >> 18) & 0x3F];
  into += kBase64Digits[(group >> 12) & 0x3F];
  into += rest == 2 ? kBase64Digits[(group >> 6) & 0x3F] : '=';
  into += '=';
}

}  // namespace vorka
