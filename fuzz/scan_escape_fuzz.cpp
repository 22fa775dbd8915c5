// The names of vorka-scan's records, for any bytes: the default form is one
// line with no control byte and no other character that is not printable
// (a format character, a separator, a noncharacter), and decodes back to
// the name; the JSON form is a valid JSON string of valid UTF-8 with no
// such character raw, that gives the name back, or with its base64 the
// exact bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "scan/output/json_text.h"
#include "scan/output/name_escape.h"
#include "scan/output/record_form.h"
#include "scan/record/scan_record.h"
#include "tests/scan/escape_decoding.h"
#include "text/printable.h"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends code point (no surrogate) in UTF-8.
void appendUtf8(std::string& into, unsigned codePoint) {
  if (codePoint < 0x80) {
    into += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    into += static_cast<char>(0xC0 | (codePoint >> 6));
    into += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    into += static_cast<char>(0xE0 | (codePoint >> 12));
    into += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    into += static_cast<char>(0xF0 | (codePoint >> 18));
    into += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    into += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The UTF-16 code unit of the four hex digits at json[at]; none when they
// are not four hex digits.
std::optional<unsigned> readUnit(std::string_view json, std::size_t at) {
  if (json.size() < at + 4) return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = hexValue(json[at + i]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  return unit;
}

// Checks that text, valid UTF-8, holds no character a terminal would not
// show as itself: no byte below 0x20, no DEL, and no code point from U+0080
// on that isPrintableCodePoint refuses.
void checkPrintable(std::string_view text) {
  FUZZ_CHECK(vorka::isValidUtf8(text));
  for (std::size_t at = 0; at < text.size();) {
    const vorka::Utf8Sequence sequence = vorka::utf8SequenceAt(text, at);
    const char32_t codePoint = sequence.codePoint;
    FUZZ_CHECK(codePoint >= 0x20 && codePoint != 0x7F);
    FUZZ_CHECK(codePoint < 0x80 || vorka::isPrintableCodePoint(codePoint));
    at += sequence.length;
  }
}

// The text of the JSON string json (quotes included), as RFC 8259 reads
// it; none when it is not one.
std::optional<std::string> readJsonString(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  std::string text;
  for (std::size_t at = 1; at + 1 < json.size(); ++at) {
    const auto c = static_cast<unsigned char>(json[at]);
    if (c < 0x20 || c == '"') return std::nullopt;
    if (c != '\\') {
      text += static_cast<char>(c);
      continue;
    }
    if (at + 2 >= json.size()) return std::nullopt;
    const char escape = json[++at];
    const std::string_view simple = "\"\\/bfnrt";
    const std::string_view meaning = "\"\\/\b\f\n\r\t";
    if (const std::size_t found = simple.find(escape); found != std::string_view::npos) {
      text += meaning[found];
      continue;
    }
    if (escape != 'u') return std::nullopt;
    const std::optional<unsigned> unit = readUnit(json, at + 1);
    if (!unit) return std::nullopt;
    at += 4;
    unsigned codePoint = *unit;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      // A high surrogate, and then its low one: never a lone surrogate.
      FUZZ_CHECK(codePoint <= 0xDBFF);
      FUZZ_CHECK(json.substr(at + 1, 2) == "\\u");
      const std::optional<unsigned> low = readUnit(json, at + 3);
      FUZZ_CHECK(low && *low >= 0xDC00 && *low <= 0xDFFF);
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
      at += 6;
    }
    // Only what may not be written raw is written as \u.
    FUZZ_CHECK(codePoint < 0x20 || codePoint == 0x7F ||
               (codePoint >= 0x80 && !vorka::isPrintableCodePoint(codePoint)));
    appendUtf8(text, codePoint);
  }
  return text;
}

std::string fromBase64(std::string_view text) {
  static const std::string_view digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned group = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::size_t value = digits.find(c);
    FUZZ_CHECK(value != std::string_view::npos);
    group = (group << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);

  std::string escaped;
  vorka::appendEscapedName(escaped, name);
  checkPrintable(escaped);
  FUZZ_CHECK(vorka::testing::unescapeName(escaped) == name);

  // A whole record of the default form is one line of three fields.
  std::string line;
  vorka::appendRecord(line, vorka::usageRecord(), name, vorka::RecordForm::Lines);
  FUZZ_CHECK(line.find('\n') == line.size() - 1);
  FUZZ_CHECK(line.rfind('\t') == line.find('\t', line.find('\t') + 1));

  std::string json;
  vorka::appendJsonString(json, name);
  checkPrintable(json);
  const std::optional<std::string> text = readJsonString(json);
  FUZZ_CHECK(text.has_value());
  if (vorka::isValidUtf8(name)) {
    FUZZ_CHECK(*text == name);
  } else {
    std::string base64;
    vorka::appendBase64(base64, name);
    FUZZ_CHECK(base64.size() % 4 == 0);
    FUZZ_CHECK(fromBase64(base64) == name);
  }
  return 0;
}
