#include "examine/tar_header.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorka {
namespace {

constexpr std::size_t kBlockSize = 512;
constexpr std::size_t kChecksumAt = 148;
constexpr std::size_t kChecksumSize = 8;

// The checksum field's number: nothing when it holds no octal digit or
// anything but a NUL or a space after its digits.
std::optional<std::uint32_t> checksumField(std::span<const std::uint8_t> field) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') ++at;
  const std::size_t digitsAt = at;
  std::uint32_t value = 0;
  for (; at < field.size() && field[at] >= '0' && field[at] <= '7'; ++at) {
    value = value * 8 + (field[at] - '0');
  }
  if (at == digitsAt) return std::nullopt;
  if (at < field.size() && field[at] != 0 && field[at] != ' ') return std::nullopt;
  return value;
}

}  // namespace

bool startsWithTarHeader(FileBytes& bytes) {
  const std::span<const std::uint8_t> block = bytes.at(0, kBlockSize);
  if (block.size() < kBlockSize) return false;
  const auto stated = checksumField(block.subspan(kChecksumAt, kChecksumSize));
  if (!stated) return false;
  std::int64_t unsignedSum = 0;
  std::int64_t signedSum = 0;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    const bool inField = i >= kChecksumAt && i < kChecksumAt + kChecksumSize;
    const std::uint8_t byte = inField ? ' ' : block[i];
    unsignedSum += byte;
    signedSum += static_cast<std::int8_t>(byte);
  }
  return *stated == unsignedSum || *stated == signedSum;
}

}  // namespace vorka
