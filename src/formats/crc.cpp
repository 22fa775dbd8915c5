#include "formats/crc.h"

#include <array>
#include <cstddef>

namespace vorka {
namespace {

// Both checksums are reflected CRCs, computed eight bytes a step
// (slicing-by-8): table k holds the CRC of a byte followed by k zero
// bytes, so that the CRCs of eight bytes' positions are looked up apart
// and combined by exclusive or. The stub search runs a CRC over each
// candidate header it cannot rule out sooner, so a CRC is its main cost.
template <typename Crc>
using SlicingTables = std::array<std::array<Crc, 256>, 8>;

template <typename Crc>
constexpr SlicingTables<Crc> slicingTables(Crc polynomial) {
  SlicingTables<Crc> tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    Crc crc = static_cast<Crc>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc =
          (crc & 1U) != 0 ? static_cast<Crc>((crc >> 1) ^ polynomial) : static_cast<Crc>(crc >> 1);
    }
    tables[0][byte] = crc;
  }
  for (std::size_t slice = 1; slice < tables.size(); ++slice) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const Crc before = tables[slice - 1][byte];
      tables[slice][byte] = static_cast<Crc>((before >> 8) ^ tables[0][before & 0xFFU]);
    }
  }
  return tables;
}

constexpr auto kCrc32Tables = slicingTables<std::uint32_t>(0xEDB88320U);
constexpr auto kCrc16Tables = slicingTables<std::uint16_t>(0xA001U);

// The register crc carried through bytes, with no initial value or final
// exclusive or of its own (the callers add those).
template <typename Crc>
Crc carriedThrough(const SlicingTables<Crc>& tables, Crc crc, std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  for (; bytes.size() - i >= 8; i += 8) {
    std::uint64_t word = 0;
    for (std::size_t k = 8; k > 0; --k)
      word = (word << 8) | bytes[i + k - 1];
    word ^= crc;
    crc = static_cast<Crc>(tables[7][word & 0xFFU] ^ tables[6][(word >> 8) & 0xFFU] ^
                           tables[5][(word >> 16) & 0xFFU] ^ tables[4][(word >> 24) & 0xFFU] ^
                           tables[3][(word >> 32) & 0xFFU] ^ tables[2][(word >> 40) & 0xFFU] ^
                           tables[1][(word >> 48) & 0xFFU] ^ tables[0][word >> 56]);
  }
  for (; i < bytes.size(); ++i) {
    crc = static_cast<Crc>((crc >> 8) ^ tables[0][(crc ^ bytes[i]) & 0xFFU]);
  }
  return crc;
}

}  // namespace

std::uint32_t crc32Of(std::span<const std::uint8_t> bytes) {
  return ~carriedThrough<std::uint32_t>(kCrc32Tables, 0xFFFFFFFFU, bytes);
}

std::uint32_t crc32After(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  return ~carriedThrough<std::uint32_t>(kCrc32Tables, ~crc, bytes);
}

std::uint16_t crc16Of(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
  return carriedThrough<std::uint16_t>(kCrc16Tables, crc, bytes);
}

std::uint16_t crc16XmodemOf(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
  for (const std::uint8_t byte : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000U) != 0 ? (crc << 1) ^ 0x1021U : crc << 1);
    }
  }
  return crc;
}

}  // namespace vorka
