#include "formats/unix_archive_headers.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/byte_order.h"
#include "formats/header_fields.h"

namespace vorka {
namespace {

constexpr std::size_t kTarBlock = 512;

// The header's bytes summed with the checksum field (8 bytes at 148) taken
// as spaces, as unsigned bytes (as POSIX says) or as signed ones (as some
// old tars did), against the field's octal number.
bool tarChecksumHolds(std::span<const std::uint8_t> header) {
  const auto field = digitsAt(header, 148, 8, 8);
  if (!field) return false;
  std::uint64_t unsignedSum = ' ' * 8;
  std::int64_t signedSum = ' ' * 8;
  for (std::size_t i = 0; i < kTarBlock; ++i) {
    if (i >= 148 && i < 156) continue;
    unsignedSum += header[i];
    signedSum += static_cast<std::int8_t>(header[i]);
  }
  return *field == unsignedSum || static_cast<std::int64_t>(*field) == signedSum;
}

// A tar size field: octal digits, or GNU's base-256 number (its first
// byte's high bit set).
std::optional<std::uint64_t> tarSizeOf(std::span<const std::uint8_t> header) {
  if ((header[124] & 0x80U) == 0) return digitsAt(header, 124, 12, 8);
  if (header[124] != 0x80U) return std::nullopt;  // negative, or too large for a file
  return bigEndianAt(header, 128, 8);
}

// Whether the count bytes at offset are a name: at least one byte, none a
// control character, ended by a NUL or by the field's end.
bool holdsName(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
  if (bytes[offset] == 0) return false;
  for (std::size_t i = offset; i < offset + count && bytes[i] != 0; ++i) {
    if (bytes[i] < 0x20) return false;
  }
  return true;
}

struct CpioForm {
  std::string_view magic;
  std::size_t headerSize;
  // The fields: each one's offset and width, in the form's digits.
  std::size_t namesizeAt, namesizeWidth, filesizeAt, filesizeWidth;
  unsigned base;
  std::size_t align;  // the name and the data padded to a multiple of this
};

constexpr CpioForm kNewForm{"070701", 110, 94, 8, 54, 8, 16, 4};
constexpr CpioForm kNewSumForm{"070702", 110, 94, 8, 54, 8, 16, 4};
constexpr CpioForm kOldForm{"070707", 76, 59, 6, 65, 11, 8, 1};

constexpr std::uint64_t padded(std::uint64_t size, std::uint64_t align) {
  return (size + align - 1) / align * align;
}

// The most bytes of a cpio header and its name read: the name of a member
// longer than that is not confirmed.
constexpr std::size_t kMostCpioHeader = 110 + 1024;

bool isCharacterCpio(std::span<const std::uint8_t> header, std::uint64_t fileSize,
                     const CpioForm& form) {
  if (header.size() < form.headerSize || !holdsTextAt(header, 0, form.magic)) return false;
  // Every field after the magic is digits of the form, all of it.
  const std::size_t fieldWidth = form.base == 16 ? 8 : 6;
  for (std::size_t at = 6; at < form.headerSize;) {
    const std::size_t width = (form.base == 8 && (at == 48 || at == 65)) ? 11 : fieldWidth;
    if (!digitsAt(header, at, width, form.base, true)) return false;
    at += width;
  }
  const auto namesize = digitsAt(header, form.namesizeAt, form.namesizeWidth, form.base, true);
  const auto filesize = digitsAt(header, form.filesizeAt, form.filesizeWidth, form.base, true);
  if (*namesize == 0 || *namesize > header.size() - form.headerSize) return false;
  const std::size_t nameEnd = form.headerSize + *namesize - 1;
  if (header[nameEnd] != 0 || !holdsName(header, form.headerSize, *namesize - 1 + 1)) return false;
  const std::uint64_t dataAt = padded(form.headerSize + *namesize, form.align);
  return dataAt <= fileSize && *filesize <= fileSize - dataAt;
}

// The binary form: sixteen-bit words in the writer's byte order, the
// magic 070707 telling which; the name's size at 20, the data's size in
// two words at 22 (the high one first), the name and the data each
// padded to an even size.
bool isBinaryCpio(std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  if (header.size() < 26) return false;
  const bool little = header[0] == 0xC7 && header[1] == 0x71;
  const bool big = header[0] == 0x71 && header[1] == 0xC7;
  if (!little && !big) return false;
  const auto word = [&](std::size_t at) -> std::uint64_t {
    return little ? header[at] | (header[at + 1] << 8) : (header[at] << 8) | header[at + 1];
  };
  const std::uint64_t namesize = word(20);
  const std::uint64_t filesize = (word(22) << 16) | word(24);
  if (namesize == 0 || namesize > header.size() - 26) return false;
  if (header[26 + namesize - 1] != 0 || !holdsName(header, 26, namesize)) return false;
  const std::uint64_t dataAt = padded(26 + namesize, 2);
  return dataAt <= fileSize && filesize <= fileSize - dataAt;
}

}  // namespace

bool isTarFile(FileBytes& bytes) {
  const auto header = bytes.at(0, kTarBlock);
  if (header.size() < kTarBlock || !tarChecksumHolds(header)) return false;
  const bool posix = holdsTextAt(header, 257, {"ustar\0", 6});
  const bool gnu = holdsTextAt(header, 257, {"ustar  \0", 8});
  if (!posix && !gnu) {
    // v7: no magic, its six bytes zero (a GNU tar writing v7 fills the
    // device fields after it all the same); a known type flag.
    for (std::size_t i = 257; i < 263; ++i) {
      if (header[i] != 0) return false;
    }
    if (header[156] != 0 && (header[156] < '0' || header[156] > '7')) return false;
  }
  if (!holdsName(header, 0, 100)) return false;
  const auto size = tarSizeOf(header);
  if (!size || !digitsAt(header, 100, 8, 8) || !digitsAt(header, 136, 12, 8)) return false;
  // A link's or a directory's size field says nothing of data that follows.
  const bool hasData = header[156] != '1' && header[156] != '2' && header[156] != '5';
  const std::uint64_t data = hasData ? padded(*size, kTarBlock) : 0;
  return data <= bytes.size() - kTarBlock;
}

bool isCpioFile(FileBytes& bytes) {
  const auto header = bytes.at(0, kMostCpioHeader);
  const std::uint64_t size = bytes.size();
  return isCharacterCpio(header, size, kNewForm) || isCharacterCpio(header, size, kNewSumForm) ||
         isCharacterCpio(header, size, kOldForm) || isBinaryCpio(header, size);
}

bool isArFile(FileBytes& bytes) {
  const auto header = bytes.at(0, 8 + 60);
  if (header.size() < 68 || !holdsTextAt(header, 0, "!<arch>\n") ||
      !holdsTextAt(header, 66, "`\n")) {
    return false;
  }
  // The name (16 bytes) printable; the time (12), owner (6) and group (6)
  // decimal, blank in a deterministic archive's symbol table too; the mode
  // (8) octal; the size (10) decimal.
  for (std::size_t i = 8; i < 8 + 16; ++i) {
    if (header[i] < 0x20 || header[i] > 0x7E) return false;
  }
  const auto size = digitsAt(header, 56, 10, 10);
  if (!size || !digitsAt(header, 24, 12, 10) || !digitsAt(header, 48, 8, 8)) return false;
  return *size <= bytes.size() - 68;
}

bool isIso9660File(FileBytes& bytes) {
  constexpr std::uint64_t kDescriptorAt = 16 * 2048;
  const auto descriptor = bytes.at(kDescriptorAt, 2048);
  if (descriptor.size() < 2048 || descriptor[0] != 1 || !holdsTextAt(descriptor, 1, "CD001") ||
      descriptor[6] != 1 || descriptor[7] != 0 || descriptor[881] != 1) {
    return false;
  }
  // Both-endian fields: the little-endian half, then the big-endian one.
  const auto blocks = le32At(descriptor, 80);
  const auto blocksBig = bigEndianAt(descriptor, 84, 4);
  const auto blockSize = le16At(descriptor, 128);
  const auto blockSizeBig = bigEndianAt(descriptor, 130, 2);
  const auto setSize = le16At(descriptor, 120);
  const auto setSizeBig = bigEndianAt(descriptor, 122, 2);
  if (*blocks != *blocksBig || *blockSize != *blockSizeBig || *setSize != *setSizeBig) return false;
  if (*blockSize != 512 && *blockSize != 1024 && *blockSize != 2048) return false;
  // The root directory's record: 34 bytes, a directory.
  if (descriptor[156] != 34 || (descriptor[156 + 25] & 0x02U) == 0) return false;
  return std::uint64_t{*blocks} * *blockSize <= bytes.size() && *blocks > 16;
}

}  // namespace vorka
