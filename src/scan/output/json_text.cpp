#include "scan/output/json_text.h"

#include "text/printable.h"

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

// Appends \uXXXX for the UTF-16 code unit unit.
void appendUnit(std::string& into, char32_t unit) {
  const char escape[6] = {'\\',
                          'u',
                          kHexDigits[(unit >> 12) & 0xF],
                          kHexDigits[(unit >> 8) & 0xF],
                          kHexDigits[(unit >> 4) & 0xF],
                          kHexDigits[unit & 0xF]};
  into.append(escape, sizeof escape);
}

// Appends the escape of codePoint: the short form of a control character
// that has one, else \uXXXX, and a surrogate pair of two for a code point
// past U+FFFF.
void appendEscape(std::string& into, char32_t codePoint) {
  if (codePoint < 0x80) {
    if (const char letter = shortEscape(static_cast<unsigned char>(codePoint)); letter != 0) {
      into += '\\';
      into += letter;
      return;
    }
  }
  if (codePoint < 0x10000) {
    appendUnit(into, codePoint);
    return;
  }
  const char32_t offset = codePoint - 0x10000;
  appendUnit(into, 0xD800 + (offset >> 10));
  appendUnit(into, 0xDC00 + (offset & 0x3FF));
}

}  // namespace

void appendJsonString(std::string& into, std::string_view text) {
  into += '"';
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const Utf8Sequence sequence = utf8SequenceAt(text, at);
      if (sequence.length == 0) {
        into += kReplacementCharacter;
        ++at;
      } else if (!isPrintableSequence(sequence)) {
        appendEscape(into, sequence.codePoint);
        at += sequence.length;
      } else {
        into.append(text.substr(at, sequence.length));
        at += sequence.length;
      }
      continue;
    }
    if (byte == '"' || byte == '\\') {
      into += '\\';
      into += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      appendEscape(into, byte);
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
    for (int shift = 18; shift >= 0; shift -= 6)
      into += kBase64Digits[(group >> shift) & 0x3F];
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
