#include "formats/archive_headers.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/header_fields.h"

namespace vorka {
namespace {

// The most bytes of a RAR 5 main header read: its own size may say up to
// 2 MiB, a real one holds a few dozen.
constexpr std::size_t kMostRar5Header = 4096;
// The most bytes read of a RAR 1.5 to 4 archive's main header and the
// block header after it: the main header holds a comment (of at most a
// few KiB) only in the old archives.
constexpr std::size_t kMostRarHeaders = 4096;
// The most bytes of a ZPAQ block's start read: its header and the first
// segment's name and comment. The header's size field allows 64 KiB, the
// archiver's models take a few hundred bytes; a longer one is not
// confirmed.
constexpr std::size_t kMostZpaqHeader = 4096;

// A RAR 5 variable-length number at offset: 7 bits a byte, low first, the
// high bit set on every byte but the last; at most 10 bytes. Its value
// and the offset past it.
struct Vint {
  std::uint64_t value;
  std::size_t end;
};
std::optional<Vint> vintAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 10 && offset + i < bytes.size(); ++i) {
    value |= std::uint64_t{bytes[offset + i] & 0x7FU} << (7 * i);
    if ((bytes[offset + i] & 0x80U) == 0) return Vint{value, offset + i + 1};
  }
  return std::nullopt;
}

}  // namespace

bool isSevenZipFile(FileBytes& bytes) {
  const auto header = bytes.at(0, 32);
  if (header.size() < 32 || !holdsTextAt(header, 0, "7z\xBC\xAF\x27\x1C") || header[6] != 0) {
    return false;
  }
  const auto crc = le32At(header, 8);
  const auto nextOffset = le64At(header, 12);
  const auto nextSize = le64At(header, 20);
  if (!crc || !nextOffset || !nextSize || crc32Of(header.subspan(12, 20)) != *crc) return false;
  const std::uint64_t room = bytes.size() - 32;
  return *nextOffset <= room && *nextSize <= room - *nextOffset &&
         (*nextSize > 0 || *nextOffset == 0);
}

bool isRarFile(FileBytes& bytes) {
  // The marker block, the main header (13 bytes but for a comment or an
  // authenticity block in it), and the header of the block after it
  // (a file, a comment, a sub-block, the end ...) whole within the file.
  const auto header = bytes.at(0, kMostRarHeaders);
  if (!holdsTextAt(header, 0, "Rar!\x1A\x07\x00")) return false;
  const auto crc = le16At(header, 7);
  const auto size = le16At(header, 12);
  if (!crc || !size || header[9] != 0x73 || *size < 13 || 7 + std::size_t{*size} > header.size()) {
    return false;
  }
  if ((crc32Of(header.subspan(9, *size - 2)) & 0xFFFFU) != *crc) return false;
  const std::size_t nextAt = 7 + std::size_t{*size};
  const auto nextType = littleEndianAt(header, nextAt + 2, 1);
  const auto nextFlags = le16At(header, nextAt + 3);
  const auto nextSize = le16At(header, nextAt + 5);
  if (!nextType || !nextFlags || !nextSize || *nextType < 0x74 || *nextType > 0x7B ||
      *nextSize < 7) {
    return false;
  }
  std::uint64_t nextEnd = nextAt + *nextSize;
  // A block with data after its header says how much in four bytes more.
  if ((*nextFlags & 0x8000U) != 0) {
    const auto dataSize = le32At(header, nextAt + 7);
    if (!dataSize) return false;
    nextEnd += *dataSize;
  }
  return nextEnd <= bytes.size();
}

bool isRar5File(FileBytes& bytes) {
  // The signature, then the main header (or the encryption header that
  // opens an archive whose headers are encrypted), then the next header:
  // each its CRC-32, its size, its type, whole within the file.
  const auto header = bytes.at(0, kMostRar5Header);
  if (!holdsTextAt(header, 0, "Rar!\x1A\x07\x01\x00")) return false;
  std::size_t at = 8;
  for (int block = 0; block < 2; ++block) {
    const auto crc = le32At(header, at);
    const auto size = vintAt(header, at + 4);
    if (!crc || !size || size->end > at + 7 || size->value == 0) return false;
    if (size->value > header.size() - size->end) return false;
    const auto type = vintAt(header, size->end);
    if (!type || (block == 0 && type->value != 1 && type->value != 4) ||
        (block == 1 && (type->value == 0 || type->value > 5))) {
      return false;
    }
    if (crc32Of(header.subspan(at + 4, size->end - at - 4 + size->value)) != *crc) return false;
    at = size->end + size->value;
    // The header's flags: 1, an extra area's size follows; 2, the size of
    // the data after the header, which lie within the file.
    const auto flags = vintAt(header, type->end);
    if (!flags) return false;
    std::size_t fieldAt = flags->end;
    if ((flags->value & 1U) != 0) {
      const auto extra = vintAt(header, fieldAt);
      if (!extra) return false;
      fieldAt = extra->end;
    }
    if ((flags->value & 2U) != 0) {
      const auto data = vintAt(header, fieldAt);
      if (!data || fieldAt >= at || data->value > bytes.size() - at) return false;
      if (block == 1) return true;
    }
  }
  return true;
}

bool isZooFile(FileBytes& bytes) {
  constexpr std::uint32_t kZooTag = 0xFDC4A7DC;
  const auto header = bytes.at(0, 42);
  const auto tag = le32At(header, 20);
  const auto start = le32At(header, 24);
  const auto minus = le32At(header, 28);
  if (!holdsTextAt(header, 0, "ZOO ") || !tag || *tag != kZooTag || !start || !minus ||
      static_cast<std::uint32_t>(*start + *minus) != 0 || header.size() < 34 || header[32] > 2 ||
      *start < 34) {
    return false;
  }
  const std::uint64_t entryAt = *start;
  const auto entry = bytes.at(entryAt, 56);
  const auto entryTag = le32At(entry, 0);
  const auto next = le32At(entry, 6);
  const auto dataAt = le32At(entry, 10);
  if (!entryTag || *entryTag != kZooTag || entry.size() < 51 || (entry[4] != 1 && entry[4] != 2) ||
      entry[5] > 2 || !next || !dataAt) {
    return false;
  }
  // The chain's last entry is an empty one that points nowhere (next 0);
  // any other lies past this one, its tag within the file, and so do the
  // entry's packed data.
  const auto packed = le32At(entry, 24);
  if (*next == 0 || !packed) return false;
  return *next > entryAt && *next <= bytes.size() - 4 && *dataAt > entryAt &&
         *dataAt <= bytes.size() && *packed <= bytes.size() - *dataAt;
}

bool isAceFile(FileBytes& bytes) {
  const auto start = bytes.at(0, 14);
  const auto crc = le16At(start, 0);
  const auto size = le16At(start, 2);
  if (!crc || !size || !holdsTextAt(start, 7, "**ACE**") || start[4] != 0 || *size < 27) {
    return false;
  }
  const std::uint16_t headerCrc = *crc;
  const auto header = bytes.at(0, 4 + std::size_t{*size});
  if (header.size() != 4 + std::size_t{*size}) return false;
  // ACE keeps the CRC-32 register as it stands, uninverted.
  return (~crc32Of(header.subspan(4)) & 0xFFFFU) == headerCrc;
}

bool isHaFile(FileBytes& bytes) {
  // "HA", the member count, then the member: its type (method in the low
  // half: 0 stored, 1 ASC, 2 HSC, 14 a directory, 15 special), packed and
  // original sizes, CRC-32 and time, then the path and the name each ended
  // by a NUL, then the length of the machine facts and those.
  const auto header = bytes.at(0, 4 + 17 + 2 * 256 + 1);
  const auto count = le16At(header, 2);
  if (!holdsTextAt(header, 0, "HA") || !count || *count == 0 || header.size() < 4 + 17) {
    return false;
  }
  const unsigned method = header[4] & 0x0FU;
  const unsigned version = header[4] >> 4;
  if ((method > 2 && method != 14 && method != 15) || version > 2) return false;
  const auto packed = le32At(header, 5);
  const auto original = le32At(header, 9);
  if (method == 0 && *packed != *original) return false;
  std::size_t at = 4 + 17;
  for (int text = 0; text < 2; ++text) {
    const std::size_t from = at;
    while (at < header.size() && header[at] != 0 && at - from < 256)
      ++at;
    if (at == header.size() || header[at] != 0) return false;
    ++at;
  }
  if (at >= header.size()) return false;
  const std::uint64_t dataAt = at + 1 + header[at];
  return dataAt <= bytes.size() && *packed <= bytes.size() - dataAt;
}

bool isCabFile(FileBytes& bytes) {
  const auto header = bytes.at(0, 36 + 4 + 8);
  if (header.size() < 36 || !holdsTextAt(header, 0, "MSCF")) return false;
  const auto reserved1 = le32At(header, 4);
  const auto size = le32At(header, 8);
  const auto reserved2 = le32At(header, 12);
  const auto filesAt = le32At(header, 16);
  const auto reserved3 = le32At(header, 20);
  const auto folders = le16At(header, 26);
  const auto files = le16At(header, 28);
  const auto flags = le16At(header, 30);
  if (*reserved1 != 0 || *reserved2 != 0 || *reserved3 != 0 || header[24] != 3 || header[25] != 1 ||
      *size < 36 || *size > bytes.size() || *folders == 0 || *files == 0 || (*flags & ~0x7U) != 0 ||
      *filesAt >= *size) {
    return false;
  }
  // After the header: with the reserve flag (4) the reserved fields'
  // sizes and the header's reserved bytes, then with the previous and
  // next cabinet flags (1, 2) their names; the first folder's entry lies
  // there, and its data start within the cabinet.
  if ((*flags & 0x7U) != 0) return true;
  const auto folder = le32At(header, 36);
  return folder && *folder >= 36 + 8 && *folder < *size;
}

bool isZpaqFile(FileBytes& bytes) {
  constexpr std::string_view kLocatorTag{"\x37\x6B\x53\x74\xA0\x31\x83\xD3\x8C\xB2\x28\xB0\xD3",
                                         13};
  const auto header = bytes.at(0, kMostZpaqHeader);
  const std::size_t block = holdsTextAt(header, 0, kLocatorTag) ? 13 : 0;
  if (!holdsTextAt(header, block, "zPQ") || header.size() < block + 12) return false;
  const unsigned level = header[block + 3];
  if ((level != 1 && level != 2) || header[block + 4] != 1) return false;
  // hsize counts the header from the model's sizes on: five bytes (hh hm
  // ph pm n), n components, the 0 that ends them, the program and its 0.
  const std::size_t modelSize = header[block + 5] | (header[block + 6] << 8);
  const std::size_t components = header[block + 11];
  std::size_t at = block + 12;
  // The size of each component, its type byte with it, by type (1 to 9).
  constexpr std::uint8_t kComponentSize[] = {0, 2, 3, 2, 3, 4, 6, 6, 3, 5};
  for (std::size_t i = 0; i < components; ++i) {
    if (at >= header.size() || header[at] == 0 || header[at] > 9) return false;
    at += kComponentSize[header[at]];
  }
  if (at >= header.size() || header[at] != 0) return false;
  // The program follows, then the first segment: its mark 1, its name and
  // its comment each ended by a NUL, and a 0.
  std::size_t end = block + 7 + modelSize;
  if (at + 1 > end || end >= header.size() || header[end] != 1) return false;
  ++end;
  for (int text = 0; text < 2; ++text) {
    const std::size_t from = end;
    while (end < header.size() && header[end] != 0 && end - from < 256)
      ++end;
    if (end >= header.size() || header[end] != 0) return false;
    ++end;
  }
  return end < header.size() && header[end] == 0;
}

bool isWimFile(FileBytes& bytes) {
  const auto header = bytes.at(0, 208);
  if (header.size() < 208 || !holdsTextAt(header, 0, {"MSWIM\0\0\0", 8})) return false;
  const auto size = le32At(header, 8);
  const auto version = le32At(header, 12);
  const auto part = le16At(header, 40);
  const auto parts = le16At(header, 42);
  if (*size != 208 || ((*version >> 16) != 1 && *version != 0xE00) || *part == 0 || *part > *parts)
    return false;
  // A resource entry: a 7-byte size and a flag byte, the offset, the
  // original size. The lookup table's and the XML data's lie within the
  // file.
  for (const std::size_t entry : {std::size_t{48}, std::size_t{72}}) {
    const auto packed = littleEndianAt(header, entry, 7);
    const auto offset = le64At(header, entry + 8);
    if (*offset > bytes.size() || *packed > bytes.size() - *offset) return false;
  }
  return true;
}

}  // namespace vorka
