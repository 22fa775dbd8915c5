#include "formats/lzh.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <span>
#include <string_view>

#include "formats/byte_order.h"
#include "formats/crc.h"

namespace vorka {
namespace {

// Fields every level has at the same place: the method's five bytes
// from 2, the compressed size (LE32) at 7, the level at 20.
constexpr std::size_t kMethodAt = 2;
constexpr std::size_t kMethodSize = 5;
constexpr std::size_t kCompressedSizeAt = 7;
constexpr std::size_t kOriginalSizeAt = 11;
constexpr std::size_t kDateTimeAt = 15;
constexpr std::size_t kAttributeAt = 19;
constexpr std::size_t kLevelAt = 20;
// Levels 2 and 3: the data's CRC-16 and the host.
constexpr std::size_t kExtendedLevelCrcAt = 21;
constexpr std::size_t kExtendedLevelHostAt = 23;
// The extended headers of the name and of the directory.
constexpr std::uint8_t kNameHeaderType = 1;
constexpr std::uint8_t kDirectoryHeaderType = 2;

// The methods a header may name: LHarc's and LHA's -lh0- to -lh7- and
// -lhd- (a directory), LArc's -lzs-, -lz4- and -lz5-, and PMarc's -pm0-
// to -pm2-, whose archives are laid out as LHA's. Methods that only rare
// or private builds wrote (-lh8-, -lhx- and the like) are left out: a
// header naming one is likelier a chance match than an archive.
constexpr auto kKnownMethods = std::to_array<std::string_view>({
    "-lh0-",
    "-lh1-",
    "-lh2-",
    "-lh3-",
    "-lh4-",
    "-lh5-",
    "-lh6-",
    "-lh7-",
    "-lhd-",
    "-lzs-",
    "-lz4-",
    "-lz5-",
    "-pm0-",
    "-pm1-",
    "-pm2-",
});

bool namesKnownMethod(std::span<const std::uint8_t> header) {
  const std::string_view method(reinterpret_cast<const char*>(header.data()) + kMethodAt,
                                kMethodSize);
  return std::find(kKnownMethods.begin(), kKnownMethods.end(), method) != kKnownMethods.end();
}

// Levels 0 and 1: byte 0 is the size of the header after its first two
// bytes (at most 255), byte 1 the sum, modulo 256, of those bytes. The
// name's length is at 21 and the name after it; then the data's CRC-16
// (2 bytes), and at level 1 the system's byte and the size of the first
// extended header (LE16), the base header's last two bytes. A level-0
// header may hold more after the CRC (a Unix extension), so these are
// the least sizes, less the name.
constexpr std::size_t kLevel01FirstBytes = 2;
constexpr std::size_t kLongestLevel01Header = kLevel01FirstBytes + 255;
constexpr std::size_t kNameLengthAt = 21;
constexpr std::size_t kLeastLevel0Size = 22;  // offsets 2 to 21, the CRC
constexpr std::size_t kLeastLevel1Size = 25;  // and the system, the next size
// Level 1's extended headers: each at least its type and next size.
constexpr std::size_t kLeastLevel1ExtensionSize = 3;

// Levels 2 and 3: the whole header's size, the data's CRC-16 at 21, the
// system at 23, then the size of the first extended header and the
// extended headers, all within the header's size. Level 2 gives the
// header's size in bytes 0-1 (LE16) and each extended header's next size
// in 2 bytes; level 3 holds its size unit, 4, in bytes 0-1, the header's
// size at 24 (LE32), and each next size in 4 bytes.
struct ExtendedLayout {
  std::size_t headerSizeAt;  // where the header's size is
  std::size_t sizeWidth;     // the bytes of the header's size and of each next size
  std::size_t fixedPart;     // the bytes before the first extended header
  bool unitFirst;            // bytes 0-1 hold the size unit
  std::string_view basis;    // what the confirmation names
};
constexpr ExtendedLayout kLevel2Layout{0, 2, 26, false, "level 2 header"};
constexpr ExtendedLayout kLevel3Layout{24, 4, 32, true, "level 3 header"};
constexpr std::uint16_t kLevel3SizeUnit = 4;
// A level-3 header's size may reach 4 GiB; one longer than a level-2
// header can be is not confirmed, so that the check reads it at once.
constexpr std::uint64_t kMostLevel3Header = 65535;

// An extended header: its type (1 byte), its data, and the size of the
// next one (0 after the last); its size counts all three. The common
// header (type 0) holds the CRC-16 of the whole header, computed with
// those two bytes zero.
constexpr std::uint8_t kCommonHeaderType = 0;
constexpr std::size_t kCrcSize = 2;

// No walk of extended headers goes past this many of them: lha writes a
// handful (the common header, the name, the directory, the Unix modes,
// owner and time), and a chain that runs on is no header.
constexpr std::size_t kMostExtendedHeaders = 64;
// Level 1's extended headers follow the base header, counted in the
// compressed size; their chain ends within this many bytes of it, as a
// level-2 header's do within its size.
constexpr std::uint64_t kMostLevel1ExtendedBytes = 65535;

// An archive's end: a header size of 0 where the next header would be.
constexpr std::uint8_t kEndMark = 0;

// How much of a member's header is checked: all of it, or, for the
// member after the one confirmed, what its first 257 bytes hold: the
// method, the level, the checksum of levels 0 and 1, the sizes. That
// costs one read of the bytes where the first member's data end, however
// far from the header those are.
enum class Scope { Whole, Start };

// One member's header, checked, as far as the scope says: the header
// decoded, nextAt just past its packed data. A member of Scope::Start
// has no name at levels 2 and 3, its extended headers not read.
using Member = LzhHeader;

// No member: fault says why.
std::nullopt_t faulted(LzhFault& fault, LzhFault why) {
  fault = why;
  return std::nullopt;
}

// The fields every level holds at the same place.
void decodeCommonFields(std::span<const std::uint8_t> start, std::uint8_t level, Member& member) {
  std::copy_n(start.begin() + kMethodAt, kMethodSize, member.method.begin());
  member.level = level;
  member.packedSize = *le32At(start, kCompressedSizeAt);
  member.originalSize = *le32At(start, kOriginalSizeAt);
  member.dateTime = *le32At(start, kDateTimeAt);
  member.attribute = start[kAttributeAt];
}

bool checksumHolds(std::span<const std::uint8_t> header, std::size_t headerSize) {
  const auto summed = header.subspan(kLevel01FirstBytes, headerSize);
  const unsigned sum = std::accumulate(summed.begin(), summed.end(), 0U);
  return (sum & 0xFFU) == header[1];
}

// Level 1's extended headers from at (the byte after the base header),
// first of them firstSize bytes long: each at least 3 bytes, their chain
// ending within the file, within the compressed size and within the
// bounds above. They are read at once, as many bytes as those bounds let
// them have. Gives the bytes they take.
// The first name and directory headers among them go into member.
std::optional<std::size_t> level1ExtensionsEnd(FileBytes& bytes, std::uint64_t at,
                                               std::size_t firstSize, std::uint64_t compressedSize,
                                               Member& member) {
  const auto extensions =
      bytes.at(at, static_cast<std::size_t>(std::min(compressedSize, kMostLevel1ExtendedBytes)));
  std::size_t walked = 0;
  std::size_t size = firstSize;
  bool named = false;
  for (std::size_t count = 0; size != 0; ++count) {
    if (count == kMostExtendedHeaders || size < kLeastLevel1ExtensionSize) return std::nullopt;
    if (size > extensions.size() - walked) return std::nullopt;
    const std::size_t dataSize = size - kLeastLevel1ExtensionSize;
    if (extensions[walked] == kNameHeaderType && !named) {
      named = true;
      member.nameAt = at + walked + 1;
      member.nameSize = dataSize;
    }
    if (extensions[walked] == kDirectoryHeaderType && member.directorySize == 0) {
      member.directoryAt = at + walked + 1;
      member.directorySize = dataSize;
    }
    walked += size;
    size = *le16At(extensions, walked - 2);
  }
  return walked;
}

std::optional<Member> level01At(FileBytes& bytes, std::uint64_t offset,
                                std::span<const std::uint8_t> start, std::uint8_t level,
                                Scope scope, LzhFault& fault) {
  const std::size_t headerSize = start[0];
  const std::size_t nameLength = start[kNameLengthAt];
  const std::size_t leastSize = level == 0 ? kLeastLevel0Size : kLeastLevel1Size;
  if (headerSize < leastSize + nameLength) return faulted(fault, LzhFault::HeaderSize);
  if (start.size() < kLevel01FirstBytes + headerSize) return faulted(fault, LzhFault::HeaderCut);
  if (!checksumHolds(start, headerSize)) return faulted(fault, LzhFault::Checksum);
  Member member;
  decodeCommonFields(start, level, member);
  member.basis = level == 0 ? "level 0 header" : "level 1 header";
  member.nameAt = offset + kNameLengthAt + 1;
  member.nameSize = nameLength;
  const std::size_t crcAt = kNameLengthAt + 1 + nameLength;
  member.crc = *le16At(start, crcAt);
  // Level 1 has the host after the CRC-16; level 0 has one there only
  // where the header goes on past the CRC-16.
  if (level == 1 || headerSize > kLeastLevel0Size + nameLength) {
    member.host = start[crcAt + kCrcSize];
  }
  member.dataAt = offset + kLevel01FirstBytes + headerSize;
  member.nextAt = member.dataAt + member.packedSize;
  if (level == 1 && scope == Scope::Whole) {
    const std::size_t firstSize = *le16At(start, headerSize);
    // The walk reads again, so start is not used after it.
    const std::optional<std::size_t> extensions =
        level1ExtensionsEnd(bytes, member.dataAt, firstSize, member.packedSize, member);
    if (!extensions) return faulted(fault, LzhFault::ExtendedHeaders);
    // The packed size counts the extended headers: the data follow them.
    member.dataAt += *extensions;
    member.packedSize -= static_cast<std::uint32_t>(*extensions);
  }
  return member;
}

// The CRC-16 of header with its two bytes at crcAt taken as zero.
std::uint16_t crc16WithFieldZero(std::span<const std::uint8_t> header, std::size_t crcAt) {
  constexpr std::array<std::uint8_t, kCrcSize> kZeroField{};
  std::uint16_t crc = crc16Of(header.first(crcAt));
  crc = crc16Of(kZeroField, crc);
  return crc16Of(header.subspan(crcAt + kCrcSize), crc);
}

// A level-2 or level-3 header, the whole of it in header: the extended
// headers, each within the header's size; the first common header holds
// the CRC. The first name header's data, where there is one, go into
// member's name, from the header's offset.
// The first directory header's go into member's directory. Gives the
// fault, or nothing when the headers hold.
std::optional<LzhFault> extendedHeadersFault(std::span<const std::uint8_t> header,
                                             const ExtendedLayout& layout, Member& member,
                                             std::uint64_t offset) {
  const std::size_t leastSize = 1 + layout.sizeWidth;
  std::optional<std::size_t> crcAt;
  std::size_t at = layout.fixedPart;
  auto size = *littleEndianAt(header, layout.fixedPart - layout.sizeWidth, layout.sizeWidth);
  for (std::size_t count = 0; size != 0; ++count) {
    if (count == kMostExtendedHeaders || size < leastSize) return LzhFault::ExtendedHeaders;
    if (size > header.size() - at) return LzhFault::ExtendedHeaders;
    if (header[at] == kCommonHeaderType && !crcAt) {
      if (size < leastSize + kCrcSize) return LzhFault::ExtendedHeaders;
      crcAt = at + 1;
    }
    if (header[at] == kNameHeaderType && member.nameSize == 0) {
      member.nameAt = offset + at + 1;
      member.nameSize = static_cast<std::size_t>(size) - leastSize;
    }
    if (header[at] == kDirectoryHeaderType && member.directorySize == 0) {
      member.directoryAt = offset + at + 1;
      member.directorySize = static_cast<std::size_t>(size) - leastSize;
    }
    const auto next = *littleEndianAt(header, at + size - layout.sizeWidth, layout.sizeWidth);
    at += size;
    size = next;
  }
  if (!crcAt) return LzhFault::ExtendedHeaders;
  if (crc16WithFieldZero(header, *crcAt) != *le16At(header, *crcAt)) return LzhFault::HeaderCrc;
  return std::nullopt;
}

std::optional<Member> extendedLevelAt(FileBytes& bytes, std::uint64_t offset,
                                      std::span<const std::uint8_t> start,
                                      const ExtendedLayout& layout, Scope scope, LzhFault& fault) {
  if (start.size() < layout.fixedPart) return faulted(fault, LzhFault::HeaderCut);
  if (layout.unitFirst && *le16At(start, 0) != kLevel3SizeUnit) {
    return faulted(fault, LzhFault::HeaderSize);
  }
  const std::uint64_t headerSize = *littleEndianAt(start, layout.headerSizeAt, layout.sizeWidth);
  if (headerSize > kMostLevel3Header) return faulted(fault, LzhFault::HeaderSize);
  // The fixed part and a common header at the least.
  if (headerSize < layout.fixedPart + 1 + kCrcSize + layout.sizeWidth) {
    return faulted(fault, LzhFault::HeaderSize);
  }
  Member member;
  decodeCommonFields(start, start[kLevelAt], member);
  member.basis = layout.basis;
  member.crc = *le16At(start, kExtendedLevelCrcAt);
  member.host = start[kExtendedLevelHostAt];
  member.dataAt = offset + headerSize;
  member.nextAt = member.dataAt + member.packedSize;
  if (scope == Scope::Start) return member;
  const auto header = bytes.at(offset, static_cast<std::size_t>(headerSize));
  if (header.size() < headerSize) return faulted(fault, LzhFault::HeaderCut);
  if (const auto extendedFault = extendedHeadersFault(header, layout, member, offset)) {
    return faulted(fault, *extendedFault);
  }
  return member;
}

// The member whose header is at offset, start its first bytes (up to
// 257): the header checked as far as scope says, and its packed data
// within the file.
std::optional<Member> memberFrom(FileBytes& bytes, std::uint64_t offset,
                                 std::span<const std::uint8_t> start, Scope scope,
                                 LzhFault& fault) {
  if (start.size() <= kLevelAt) return faulted(fault, LzhFault::HeaderCut);
  if (!namesKnownMethod(start)) return faulted(fault, LzhFault::NoHeader);
  const std::uint8_t level = start[kLevelAt];
  std::optional<Member> member;
  if (level == 0 || level == 1) {
    if (start.size() <= kNameLengthAt) return faulted(fault, LzhFault::HeaderCut);
    member = level01At(bytes, offset, start, level, scope, fault);
  } else if (level == 2 || level == 3) {
    const ExtendedLayout& layout = level == 2 ? kLevel2Layout : kLevel3Layout;
    member = extendedLevelAt(bytes, offset, start, layout, scope, fault);
  } else {
    return faulted(fault, LzhFault::NoHeader);
  }
  if (!member) return std::nullopt;
  if (member->nextAt > bytes.size()) return faulted(fault, LzhFault::DataPastEnd);
  return member;
}

// Whether the archive goes on or ends at offset, where a member's packed
// data end: the file ends there, or the end mark stands there, or the
// start of another member's header whose data fit the file. That
// member's own successor is not looked at, so that the check costs one
// read.
bool chainGoesOnAt(FileBytes& bytes, std::uint64_t offset) {
  if (offset == bytes.size()) return true;
  const auto start = bytes.at(offset, kLongestLevel01Header);
  if (start.empty()) return false;
  LzhFault fault{};
  return start[0] == kEndMark || memberFrom(bytes, offset, start, Scope::Start, fault).has_value();
}

}  // namespace

std::optional<LzhHeader> decodeLzhHeader(FileBytes& bytes, std::uint64_t offset) {
  LzhFault fault{};
  return decodeLzhHeader(bytes, offset, fault);
}

std::optional<LzhHeader> decodeLzhHeader(FileBytes& bytes, std::uint64_t offset, LzhFault& fault) {
  // The method and the level first, so that a file that starts otherwise
  // costs no read past the bytes at hand.
  const auto method = bytes.at(offset, kLevelAt + 1);
  if (method.size() <= kLevelAt) return faulted(fault, LzhFault::HeaderCut);
  if (!namesKnownMethod(method)) return faulted(fault, LzhFault::NoHeader);
  return memberFrom(bytes, offset, bytes.at(offset, kLongestLevel01Header), Scope::Whole, fault);
}

std::optional<Confirmation> confirmLzhAt(FileBytes& bytes, std::uint64_t offset) {
  const std::optional<LzhHeader> member = decodeLzhHeader(bytes, offset);
  if (!member || !chainGoesOnAt(bytes, member->nextAt)) return std::nullopt;
  return Confirmation{ArchiveKind::Lzh, offset, member->basis};
}

}  // namespace vorka
