#pragma once
// Little-endian numbers read from bytes of a file, every read checked
// against the bytes there are: a number that does not lie wholly within
// bytes is no number (nullopt).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorka {

// The count-byte little-endian number at offset of bytes (count 1 to 8).
constexpr std::optional<std::uint64_t> littleEndianAt(std::span<const std::uint8_t> bytes,
                                                      std::size_t offset, std::size_t count) {
  if (offset > bytes.size() || bytes.size() - offset < count) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = count; i > 0; --i)
    value = (value << 8) | bytes[offset + i - 1];
  return value;
}

constexpr std::optional<std::uint16_t> le16At(std::span<const std::uint8_t> bytes,
                                              std::size_t offset) {
  const auto value = littleEndianAt(bytes, offset, 2);
  if (!value) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

constexpr std::optional<std::uint32_t> le32At(std::span<const std::uint8_t> bytes,
                                              std::size_t offset) {
  const auto value = littleEndianAt(bytes, offset, 4);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

constexpr std::optional<std::uint64_t> le64At(std::span<const std::uint8_t> bytes,
                                              std::size_t offset) {
  return littleEndianAt(bytes, offset, 8);
}

}  // namespace vorka
