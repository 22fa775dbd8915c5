#pragma once
// Numbers and texts read from a header's bytes for the confirming checks
// of the other formats, every read checked against the bytes there are:
// a field that does not lie wholly within them is no field (nullopt,
// false).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorka {

// Whether bytes hold text at offset.
constexpr bool holdsTextAt(std::span<const std::uint8_t> bytes, std::size_t offset,
                           std::string_view text) {
  if (offset > bytes.size() || bytes.size() - offset < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bytes[offset + i] != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

// The count-byte big-endian number at offset of bytes (count 1 to 8).
constexpr std::optional<std::uint64_t> bigEndianAt(std::span<const std::uint8_t> bytes,
                                                   std::size_t offset, std::size_t count) {
  if (offset > bytes.size() || bytes.size() - offset < count) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = (value << 8) | bytes[offset + i];
  return value;
}

// The number written in the field of count bytes at offset in digits of
// base (8, 10 or 16; small or capital letters): leading spaces, at least
// one digit, then only spaces or NULs to the field's end. With filled,
// every byte a digit. Nothing for any other field.
constexpr std::optional<std::uint64_t> digitsAt(std::span<const std::uint8_t> bytes,
                                                std::size_t offset, std::size_t count,
                                                unsigned base, bool filled = false) {
  if (offset > bytes.size() || bytes.size() - offset < count) return std::nullopt;
  std::size_t at = offset;
  const std::size_t end = offset + count;
  while (!filled && at < end && bytes[at] == ' ')
    ++at;
  const std::size_t first = at;
  std::uint64_t value = 0;
  for (; at < end; ++at) {
    const std::uint8_t c = bytes[at];
    unsigned digit = base;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit >= base) break;
    if (value > (UINT64_MAX >> 4)) return std::nullopt;
    value = value * base + digit;
  }
  if (at == first || (filled && at != end)) return std::nullopt;
  for (; at < end; ++at) {
    if (bytes[at] != ' ' && bytes[at] != 0) return std::nullopt;
  }
  return value;
}

}  // namespace vorka
