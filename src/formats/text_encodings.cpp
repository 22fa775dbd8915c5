#include "formats/text_encodings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorka {
namespace {

// The bytes read, and how far an opening line may begin.
constexpr std::size_t kTextWindow = 64 * 1024;
constexpr std::size_t kLeadingText = 16 * 1024;

// A line of the window: its text without its ending, where the next line
// begins, and whether the window's end cut it (the file goes on past it).
struct Line {
  std::string_view text;
  std::size_t next = 0;
  bool cut = false;
};

// The text read from the file's start, and whether the file goes on past
// it.
struct Window {
  std::string_view text;
  bool cut = false;

  // The line that begins at offset at (below text's size).
  Line lineAt(std::size_t at) const {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return {text.substr(at), text.size(), cut};
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    return {text.substr(at, end - at), next, false};
  }
};

Window windowOf(FileBytes& bytes) {
  const std::span<const std::uint8_t> read = bytes.at(0, kTextWindow);
  return {{reinterpret_cast<const char*>(read.data()), read.size()}, bytes.size() > read.size()};
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmedRight(std::string_view text) {
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

// ---- uuencode

// "begin", a space, one to four octal digits, a space, a name.
bool isBeginLine(std::string_view line) {
  constexpr std::string_view kBegin = "begin ";
  if (!line.starts_with(kBegin)) return false;
  std::size_t at = kBegin.size();
  const std::size_t digits = at;
  while (at < line.size() && isOctalDigit(line[at]))
    ++at;
  const std::size_t count = at - digits;
  return count >= 1 && count <= 4 && at + 1 < line.size() && line[at] == ' ' &&
         !trimmedRight(line.substr(at + 1)).empty();
}

bool isUuCharacter(char c) { return c >= ' ' && c <= '`'; }

// Whether the line is an encoded line of n bytes (n from its length
// character): its characters number what n bytes take, or the whole groups
// and a check character.
bool isUuDataLine(std::string_view line, unsigned n) {
  const std::size_t characters = line.size() - 1;
  const std::size_t least = (4 * n + 2) / 3;
  const std::size_t most = 4 * ((n + 2) / 3) + 1;
  if (characters < least || characters > most) return false;
  for (const char c : line.substr(1)) {
    if (!isUuCharacter(c)) return false;
  }
  return true;
}

bool uuBodyFollows(const Window& window, std::size_t at) {
  bool wholeLine = false;
  while (at < window.text.size()) {
    const Line line = window.lineAt(at);
    if (line.cut) return wholeLine;
    const std::string_view text = line.text;
    if (!text.empty() && !isUuCharacter(text[0])) return false;
    const unsigned n = text.empty() ? 0 : static_cast<unsigned>(text[0] - ' ') & 0x3F;
    if (n == 0) {
      if (line.next >= window.text.size()) return false;
      const Line end = window.lineAt(line.next);
      return end.cut || trimmedRight(end.text) == "end";
    }
    if (!isUuDataLine(text, n)) return false;
    wholeLine = true;
    at = line.next;
  }
  return false;
}

// ---- shell archives

bool isShellLine(std::string_view line) {
  const std::string_view text = trimmedRight(line);
  return text == "#!/bin/sh" || text == "#! /bin/sh";
}

bool isDelimiterCharacter(char c) {
  return !isBlank(c) && c != ';' && c != '>' && c != '<' && c != '|' && c != '&' && c != '\'' &&
         c != '"';
}

// The delimiter of the here-document a sed or cat line opens, or nothing.
std::optional<std::string_view> hereDocumentDelimiter(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && isBlank(line[at]))
    ++at;
  const std::string_view command = line.substr(at);
  if (!command.starts_with("sed ") && !command.starts_with("cat ") &&
      !command.starts_with("sed\t") && !command.starts_with("cat\t")) {
    return std::nullopt;
  }
  const std::size_t redirect = command.find("<<");
  if (redirect == std::string_view::npos) return std::nullopt;
  std::string_view rest = command.substr(redirect + 2);
  while (!rest.empty() && isBlank(rest.front()))
    rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  if (rest.front() == '\'' || rest.front() == '"') {
    const std::size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    return rest.substr(1, close - 1);
  }
  if (rest.front() == '\\') rest.remove_prefix(1);
  std::size_t length = 0;
  while (length < rest.size() && isDelimiterCharacter(rest[length]))
    ++length;
  if (length == 0) return std::nullopt;
  return rest.substr(0, length);
}

// ---- BinHex 4.0

constexpr std::string_view kBinhexAlphabet =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
constexpr std::uint8_t kBinhexRunMarker = 0x90;
constexpr std::size_t kBinhexMostName = 63;
// After the name: version, type, creator, flags, the two forks' lengths.
constexpr std::size_t kBinhexFixedFields = 1 + 4 + 4 + 2 + 4 + 4;
constexpr std::size_t kBinhexMostHeader = 1 + kBinhexMostName + kBinhexFixedFields + 2;

std::uint16_t crc16CcittOf(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t byte : bytes) {
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The header's bytes as they are decoded and the runs expanded, until the
// header is whole.
class BinhexHeader {
 public:
  // Takes one decoded byte; false once the name's length is out of range.
  bool take(std::uint8_t byte) {
    if (marker_) {
      marker_ = false;
      if (byte == 0) return put(kBinhexRunMarker);
      for (unsigned i = 1; i < byte && !whole(); ++i) {
        if (!put(last_)) return false;
      }
      return true;
    }
    if (byte == kBinhexRunMarker) {
      marker_ = true;
      return true;
    }
    return put(byte);
  }

  bool whole() const { return size_ > 0 && size_ == wholeSize(); }

  bool valid() const {
    const std::size_t crcAt = size_ - 2;
    const auto crc = static_cast<std::uint16_t>((bytes_[crcAt] << 8) | bytes_[crcAt + 1]);
    return bytes_[1 + bytes_[0]] == 0 && crc == crc16CcittOf(std::span(bytes_).first(crcAt));
  }

 private:
  std::size_t wholeSize() const { return 1 + std::size_t{bytes_[0]} + kBinhexFixedFields + 2; }

  bool put(std::uint8_t byte) {
    if (whole()) return true;
    if (size_ == 0 && (byte == 0 || byte > kBinhexMostName)) return false;
    bytes_[size_++] = byte;
    last_ = byte;
    return true;
  }

  std::array<std::uint8_t, kBinhexMostHeader> bytes_{};
  std::size_t size_ = 0;
  std::uint8_t last_ = 0;
  bool marker_ = false;
};

// Whether the characters from at (just past the ':') decode to a whole,
// valid header.
bool binhexHeaderFollows(std::string_view text, std::size_t at) {
  BinhexHeader header;
  unsigned bits = 0;
  unsigned held = 0;
  for (; at < text.size() && !header.whole(); ++at) {
    const char c = text[at];
    if (c == '\r' || c == '\n') continue;
    const std::size_t value = kBinhexAlphabet.find(c);
    if (value == std::string_view::npos) return false;
    bits = (bits << 6) | static_cast<unsigned>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      if (!header.take(static_cast<std::uint8_t>(bits >> held))) return false;
      bits &= (1U << held) - 1;
    }
  }
  return header.whole() && header.valid();
}

}  // namespace

bool isUuencodeFile(FileBytes& bytes) {
  const Window window = windowOf(bytes);
  if (window.text.starts_with("#!")) return false;
  for (std::size_t at = 0; at < window.text.size() && at < kLeadingText;) {
    const Line line = window.lineAt(at);
    if (!line.cut && isBeginLine(line.text) && uuBodyFollows(window, line.next)) return true;
    at = line.next;
  }
  return false;
}

bool isSharFile(FileBytes& bytes) {
  const Window window = windowOf(bytes);
  if (window.text.empty()) return false;
  Line line = window.lineAt(0);
  if (line.cut || !isShellLine(line.text)) return false;
  bool archiveComment = false;
  std::optional<std::string_view> delimiter;
  while (line.next < window.text.size()) {
    line = window.lineAt(line.next);
    if (line.cut) return delimiter.has_value();
    if (!archiveComment) {
      archiveComment = line.text.starts_with("# This is a shell archive");
    } else if (!delimiter) {
      delimiter = hereDocumentDelimiter(line.text);
    } else if (line.text == *delimiter) {
      return true;
    }
  }
  return false;
}

bool isBinhexFile(FileBytes& bytes) {
  constexpr std::string_view kOpening = "(This file must be converted with BinHex 4.0)";
  const Window window = windowOf(bytes);
  for (std::size_t at = 0; at < window.text.size() && at < kLeadingText;) {
    Line line = window.lineAt(at);
    at = line.next;
    if (line.cut || !line.text.starts_with(kOpening)) continue;
    std::size_t dataAt = line.next;
    for (; dataAt < window.text.size(); dataAt = line.next) {
      line = window.lineAt(dataAt);
      if (!trimmedRight(line.text).empty()) break;
    }
    return dataAt < window.text.size() && window.text[dataAt] == ':' &&
           binhexHeaderFollows(window.text, dataAt + 1);
  }
  return false;
}

}  // namespace vorka
