#include "formats/program_extent.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "formats/byte_order.h"

namespace vorka {
namespace {

// The MZ header: bytes in the last 512-byte page (0 for a whole one) at 2,
// the pages at 4, the offset of a newer header at 0x3C.
constexpr std::size_t kMzHeaderSize = 0x40;
constexpr std::size_t kNewHeaderOffsetAt = 0x3C;
constexpr std::uint64_t kPageSize = 512;

// The PE header: the signature, the COFF header (the section count at 6,
// the optional header's size at 20), the optional header (the size of all
// headers at 60 in both of its forms), then the section table, 40 bytes a
// section, its raw data's size at 16 and offset at 20. The loader takes at
// most 96 sections.
constexpr std::size_t kCoffHeaderEnd = 24;
constexpr std::size_t kSizeOfHeadersAt = 60;
constexpr std::size_t kSectionEntrySize = 40;
constexpr std::size_t kMostPeSections = 96;

// An ELF header's fields, at their offsets in the 32-bit and the 64-bit
// form, and the fields of a section header and a program header.
struct ElfLayout {
  std::size_t wordSize;
  std::size_t headerSize;
  std::size_t programTableAt, sectionTableAt;
  std::size_t programEntrySizeAt;  // then the count, the section entry size and count
  std::size_t sectionOffsetAt, sectionSizeAt;
  std::size_t segmentOffsetAt, segmentSizeAt;
};
constexpr ElfLayout kElf32{4, 52, 28, 32, 42, 16, 20, 4, 16};
constexpr ElfLayout kElf64{8, 64, 32, 40, 54, 24, 32, 8, 32};
constexpr std::size_t kElfTypeAt = 4;  // of a section header
constexpr std::uint32_t kSectionWithoutBytes = 8;
constexpr std::uint32_t kNullSection = 0;

// A number of count bytes at offset of bytes, in the byte order given.
std::optional<std::uint64_t> numberAt(std::span<const std::uint8_t> bytes, std::size_t offset,
                                      std::size_t count, bool bigEndian) {
  if (!bigEndian) return littleEndianAt(bytes, offset, count);
  if (offset > bytes.size() || bytes.size() - offset < count) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = (value << 8) | bytes[offset + i];
  return value;
}

// at + size when it is at most limit, else nothing.
std::optional<std::uint64_t> endWithin(std::uint64_t at, std::uint64_t size, std::uint64_t limit) {
  if (at > limit || size > limit - at) return std::nullopt;
  return at + size;
}

// The end of a table of count entries of entrySize bytes at at, within
// the file; nothing for a table past its end.
std::optional<std::uint64_t> tableEnd(std::uint64_t at, std::uint64_t count,
                                      std::uint64_t entrySize, std::uint64_t fileSize) {
  if (count == 0) return 0;
  if (entrySize != 0 && count > fileSize / entrySize) return std::nullopt;
  return endWithin(at, count * entrySize, fileSize);
}

std::optional<std::uint64_t> peEnd(FileBytes& bytes, std::uint64_t peAt) {
  const std::uint64_t fileSize = bytes.size();
  const auto coff = bytes.at(peAt, kCoffHeaderEnd + kSizeOfHeadersAt + 4);
  if (coff.size() < kCoffHeaderEnd || coff[0] != 'P' || coff[1] != 'E' || coff[2] != 0 ||
      coff[3] != 0) {
    return std::nullopt;
  }
  const std::size_t sections = *le16At(coff, 6);
  const std::size_t optionalSize = *le16At(coff, 20);
  if (sections == 0 || sections > kMostPeSections) return std::nullopt;
  std::uint64_t end = 0;
  if (const auto headers = le32At(coff, kCoffHeaderEnd + kSizeOfHeadersAt)) end = *headers;
  const std::uint64_t tableAt = peAt + kCoffHeaderEnd + optionalSize;
  const auto table = bytes.at(tableAt, sections * kSectionEntrySize);
  if (table.size() < sections * kSectionEntrySize) return std::nullopt;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t entry = i * kSectionEntrySize;
    const std::uint32_t rawSize = *le32At(table, entry + 16);
    if (rawSize == 0) continue;
    const auto sectionEnd = endWithin(*le32At(table, entry + 20), rawSize, fileSize);
    if (!sectionEnd) return std::nullopt;
    end = std::max(end, *sectionEnd);
  }
  if (end > fileSize) return std::nullopt;
  return end;
}

std::optional<std::uint64_t> mzEnd(std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  const std::uint64_t lastPage = *le16At(header, 2);
  const std::uint64_t pages = *le16At(header, 4);
  if (pages == 0 || lastPage >= kPageSize) return std::nullopt;
  const std::uint64_t end = pages * kPageSize - (lastPage == 0 ? 0 : kPageSize - lastPage);
  if (end > fileSize) return std::nullopt;
  return end;
}

// The furthest end of the entries of a table that take bytes of the file:
// offset and size fields at offsetAt and sizeAt of each entry (of at least
// their bytes), a section of no bytes passed over when sections is set.
std::optional<std::uint64_t> entriesEnd(FileBytes& bytes, const ElfLayout& layout, bool bigEndian,
                                        std::uint64_t at, std::size_t count, std::size_t entrySize,
                                        bool sections) {
  const std::uint64_t fileSize = bytes.size();
  const std::size_t offsetAt = sections ? layout.sectionOffsetAt : layout.segmentOffsetAt;
  const std::size_t sizeAt = sections ? layout.sectionSizeAt : layout.segmentSizeAt;
  if (count == 0) return 0;
  if (entrySize < sizeAt + layout.wordSize) return std::nullopt;
  // A table longer than one read is a table of no program of interest:
  // its own end stands for its entries'.
  if (count * entrySize > kMostBytesAtOnce) return 0;
  const auto table = bytes.at(at, count * entrySize);
  if (table.size() < count * entrySize) return std::nullopt;
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto entry = table.subspan(i * entrySize, entrySize);
    if (sections) {
      const auto type = *numberAt(entry, kElfTypeAt, 4, bigEndian);
      if (type == kNullSection || type == kSectionWithoutBytes) continue;
    }
    const auto offset = *numberAt(entry, offsetAt, layout.wordSize, bigEndian);
    const auto size = *numberAt(entry, sizeAt, layout.wordSize, bigEndian);
    const auto entryEnd = endWithin(offset, size, fileSize);
    if (!entryEnd) return std::nullopt;
    end = std::max(end, *entryEnd);
  }
  return end;
}

std::optional<std::uint64_t> elfEnd(FileBytes& bytes, std::span<const std::uint8_t> header) {
  const std::uint64_t fileSize = bytes.size();
  if (header.size() < 6 || (header[4] != 1 && header[4] != 2) ||
      (header[5] != 1 && header[5] != 2)) {
    return std::nullopt;
  }
  const ElfLayout& layout = header[4] == 1 ? kElf32 : kElf64;
  const bool bigEndian = header[5] == 2;
  if (header.size() < layout.headerSize) return std::nullopt;
  const auto word = [&](std::size_t at) {
    return *numberAt(header, at, layout.wordSize, bigEndian);
  };
  const auto half = [&](std::size_t at) {
    return static_cast<std::size_t>(*numberAt(header, at, 2, bigEndian));
  };
  const std::uint64_t programAt = word(layout.programTableAt);
  const std::uint64_t sectionAt = word(layout.sectionTableAt);
  const std::size_t programEntry = half(layout.programEntrySizeAt);
  const std::size_t programs = half(layout.programEntrySizeAt + 2);
  const std::size_t sectionEntry = half(layout.programEntrySizeAt + 4);
  const std::size_t sections = half(layout.programEntrySizeAt + 6);
  const auto programTable = tableEnd(programAt, programs, programEntry, fileSize);
  const auto sectionTable = tableEnd(sectionAt, sections, sectionEntry, fileSize);
  if (!programTable || !sectionTable) return std::nullopt;
  const auto segments =
      entriesEnd(bytes, layout, bigEndian, programAt, programs, programEntry, false);
  if (!segments) return std::nullopt;
  const auto sectionsEnd =
      entriesEnd(bytes, layout, bigEndian, sectionAt, sections, sectionEntry, true);
  if (!sectionsEnd) return std::nullopt;
  return std::max(
      {std::uint64_t{layout.headerSize}, *programTable, *sectionTable, *segments, *sectionsEnd});
}

}  // namespace

std::optional<std::uint64_t> programEnd(FileBytes& bytes) {
  const std::uint64_t fileSize = bytes.size();
  const auto header = bytes.at(0, kMzHeaderSize);
  if (header.size() >= 4 && header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' &&
      header[3] == 'F') {
    // elfEnd reads again, so header is copied first.
    std::array<std::uint8_t, kMzHeaderSize> copy{};
    std::copy(header.begin(), header.end(), copy.begin());
    return elfEnd(bytes, std::span<const std::uint8_t>(copy).first(header.size()));
  }
  if (header.size() < kMzHeaderSize || header[0] != 'M' || header[1] != 'Z') return std::nullopt;
  const std::uint64_t newHeaderAt = *le32At(header, kNewHeaderOffsetAt);
  const auto byPages = mzEnd(header, fileSize);
  // peEnd reads again: header is not used after it.
  if (newHeaderAt >= kMzHeaderSize && newHeaderAt < fileSize) {
    if (const auto end = peEnd(bytes, newHeaderAt)) return end;
  }
  return byPages;
}

}  // namespace vorka
