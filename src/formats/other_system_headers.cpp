#include "formats/other_system_headers.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/header_fields.h"

namespace vorka {
namespace {

// The CRC-16 (LZH's) of a DMS header, stored big-endian at its end.
bool dmsCrcHolds(std::span<const std::uint8_t> header, std::size_t from, std::size_t crcAt) {
  const auto crc = bigEndianAt(header, crcAt, 2);
  return crc && crc16Of(header.subspan(from, crcAt - from)) == *crc;
}

}  // namespace

bool isStuffitFile(FileBytes& bytes) {
  // The archive header (22 bytes), then the first entry's (112): its
  // CRC-16 of the 110 bytes before it, big-endian.
  const auto header = bytes.at(0, 22 + 112);
  if (header.size() < 22 + 112 || !holdsTextAt(header, 10, "rLau")) return false;
  const bool classic = holdsTextAt(header, 0, "SIT!");
  const bool later = holdsTextAt(header, 0, "ST") && header[2] >= '0' && header[3] >= '0';
  if ((!classic && !later) || (header[14] != 1 && header[14] != 2)) return false;
  const auto files = bigEndianAt(header, 4, 2);
  const auto length = bigEndianAt(header, 6, 4);
  if (*files == 0 || *length < 22 + 112 || *length > bytes.size()) return false;
  const auto entry = header.subspan(22);
  const auto crc = bigEndianAt(entry, 110, 2);
  if (crc16Of(entry.first(110)) != *crc || entry[2] == 0 || entry[2] > 63) return false;
  const auto resource = bigEndianAt(entry, 92, 4);
  const auto data = bigEndianAt(entry, 96, 4);
  return *resource + *data <= *length - 22 - 112;
}

bool isLzxFile(FileBytes& bytes) {
  // The archive's info header (10 bytes), then the first entry's (31
  // bytes), its name and its comment; the entry's CRC-32 is of all three
  // with its own four bytes taken as zeros.
  const auto header = bytes.at(0, 10 + 31 + 255 + 255);
  if (header.size() < 10 + 31 || !holdsTextAt(header, 0, "LZX")) return false;
  const auto entry = header.subspan(10);
  const std::size_t nameSize = entry[30];
  const std::size_t commentSize = entry[14];
  if (nameSize == 0 || 31 + nameSize + commentSize > entry.size()) return false;
  const unsigned packMode = entry[11];
  if (packMode != 0 && packMode != 2) return false;
  std::uint8_t fixed[31];
  for (std::size_t i = 0; i < 31; ++i)
    fixed[i] = i >= 26 && i < 30 ? 0 : entry[i];
  std::uint32_t crc = crc32Of(fixed);
  crc = crc32After(crc, entry.subspan(31, nameSize + commentSize));
  const auto stored = le32At(entry, 26);
  const auto packed = le32At(entry, 6);
  const std::uint64_t dataAt = 10 + 31 + nameSize + commentSize;
  return crc == *stored && *packed <= bytes.size() - dataAt;
}

bool isDmsFile(FileBytes& bytes) {
  // The disk header: "DMS!", 50 bytes, their CRC-16; then the first
  // track's header: "TR", 16 bytes, their CRC-16 (of the track header's
  // first 18 bytes, "TR" with them), and its packed data within the file.
  const auto header = bytes.at(0, 56 + 20);
  if (header.size() < 56 + 20 || !holdsTextAt(header, 0, "DMS!") || !dmsCrcHolds(header, 4, 54)) {
    return false;
  }
  const auto track = header.subspan(56);
  if (!holdsTextAt(track, 0, "TR") || !dmsCrcHolds(track, 0, 18)) return false;
  const auto packed = bigEndianAt(track, 6, 2);
  return *packed <= bytes.size() - 56 - 20;
}

bool isLbrFile(FileBytes& bytes) {
  // The directory: entries of 32 bytes, the first the directory's own
  // (active, a blank name, at sector 0, its length in sectors of 128
  // bytes). An entry's status: 0 active, 0xFE deleted, 0xFF unused.
  constexpr std::size_t kEntry = 32;
  constexpr std::size_t kSector = 128;
  const auto first = bytes.at(0, kEntry);
  if (first.size() < kEntry || first[0] != 0) return false;
  for (std::size_t i = 1; i < 12; ++i) {
    if (first[i] != ' ') return false;
  }
  const auto index = le16At(first, 12);
  const auto sectors = le16At(first, 14);
  if (*index != 0 || *sectors == 0) return false;
  const std::size_t directorySize = std::size_t{*sectors} * kSector;
  if (directorySize > bytes.size() || directorySize > kMostBytesAtOnce) return false;
  const auto directory = bytes.at(0, directorySize);
  if (directory.size() != directorySize) return false;
  for (std::size_t at = kEntry; at < directorySize; at += kEntry) {
    const std::uint8_t status = directory[at];
    if (status == 0xFE || status == 0xFF) continue;
    if (status != 0) return false;
    const std::uint64_t start = le16At(directory, at + 12).value_or(0);
    const std::uint64_t length = le16At(directory, at + 14).value_or(0);
    if ((start + length) * kSector > bytes.size()) return false;
  }
  // The directory's CRC (at 16 in its own entry), of the directory with
  // those two bytes taken as zeros; 0 where the writer kept none.
  const auto crc = le16At(directory, 16);
  if (*crc == 0) return true;
  std::uint8_t zeroed[kEntry];
  for (std::size_t i = 0; i < kEntry; ++i)
    zeroed[i] = i == 16 || i == 17 ? 0 : directory[i];
  return crc16XmodemOf(directory.subspan(kEntry), crc16XmodemOf(zeroed)) == *crc;
}

bool isMacbinaryFile(FileBytes& bytes) {
  // 128 bytes: 0, the name's length (1 to 63) and the name, type and
  // creator (65, 69), the Finder flags, 0 (74), ..., 0 (82), the data and
  // resource forks' lengths (83, 87), the dates (91, 95), then in
  // MacBinary II and III the version written (122: 129 or 130) and needed
  // (123: 129) and the CRC of the 124 bytes before (124). MacBinary I,
  // with no CRC, has zeros from 99 on, and type and creator in letters.
  const auto header = bytes.at(0, 128);
  if (header.size() < 128 || header[0] != 0 || header[74] != 0 || header[82] != 0) return false;
  const std::size_t nameSize = header[1];
  if (nameSize == 0 || nameSize > 63) return false;
  for (std::size_t i = 2; i < 2 + nameSize; ++i) {
    if (header[i] == 0) return false;
  }
  if (header[122] == 0 && header[123] == 0) {
    for (std::size_t i = 99; i < 128; ++i) {
      if (header[i] != 0) return false;
    }
    for (std::size_t i = 65; i < 73; ++i) {
      if (header[i] < 0x20 || header[i] > 0x7E) return false;
    }
  } else {
    if (header[123] != 129 || (header[122] != 129 && header[122] != 130)) return false;
    const auto crc = bigEndianAt(header, 124, 2);
    if (crc16XmodemOf(header.first(124)) != *crc) return false;
  }
  const auto data = bigEndianAt(header, 83, 4);
  const auto resource = bigEndianAt(header, 87, 4);
  if (*data >= 0x80000000U || *resource >= 0x80000000U) return false;
  const std::uint64_t dataEnd = 128 + (*data + 127) / 128 * 128;
  return dataEnd <= bytes.size() && *resource <= bytes.size() - dataEnd;
}

}  // namespace vorka
