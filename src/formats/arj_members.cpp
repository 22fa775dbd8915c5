#include "formats/arj_members.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/arj.h"

namespace vorka {
namespace {

// The main header's file type, and the flags and file types a member's
// header has. The garbled flag is arj's encryption; the volume flag says
// that the member goes on in the next volume (in the main header: that
// the archive is one of several volumes), and the continued flag that it
// began in the one before.
constexpr std::uint8_t kMainHeaderType = 2;
constexpr std::uint8_t kGarbledFlag = 0x01;
constexpr std::uint8_t kVolumeFlag = 0x04;
constexpr std::uint8_t kContinuedFlag = 0x08;
constexpr std::uint8_t kDirectoryType = 3;
constexpr std::uint8_t kVolumeLabelType = 4;
constexpr std::uint8_t kChapterLabelType = 5;
constexpr std::uint8_t kDosHost = 0;
// arj on UNIX and NEXT stores a member's time as a Unix time, which `arj
// v` shows as such; on every other host as DOS packs a date and time.
constexpr std::uint8_t kUnixHost = 2;
constexpr std::uint8_t kNextHost = 8;

// arj's methods by number: 0 stores, 1 to 4 compress (1 the most).
constexpr std::array<std::string_view, 5> kMethodWords = {"stored", "method-1", "method-2",
                                                          "method-3", "method-4"};

// The hosts by number, as `arj v` names them (MS-DOS, PRIMOS, UNIX,
// AMIGA, MAC-OS, OS/2, APPLE GS, ATARI ST, NEXT, VAX VMS, WIN95, WIN32).
constexpr std::array<std::string_view, 12> kHostWords = {"dos",  "primos", "unix",     "amiga",
                                                         "mac",  "os2",    "apple-gs", "atari-st",
                                                         "next", "vms",    "win95",    "win32"};

// The bytes of a header: the marker and size (4), a basic header of 30 to
// 2,600 bytes, its CRC-32 (4); every header but the end header is followed
// by at least the extended headers' size 0 (2). So each member moves the
// walk on by at least 40 bytes, and a file holds at most one member a 40
// bytes of it.
constexpr std::size_t kMarkerAndSize = 4;
constexpr std::size_t kCrcSize = 4;
constexpr std::uint16_t kLeastBasicHeader = 30;

// Why no header could be decoded at offset (decodeArjHeader says only
// that it could not): the file ends before it, no marker, a size out of
// bounds, the header past the end, or else its CRC-32. Read only when the
// walk breaks.
std::string_view faultAt(FileBytes& bytes, std::uint64_t offset) {
  const auto start = bytes.at(offset, kMarkerAndSize);
  if (start.empty()) return "no end marker";
  if (start[0] != 0x60 || (start.size() > 1 && start[1] != 0xEA)) return "no header";
  if (start.size() < kMarkerAndSize) return "header past the end of the file";
  const std::size_t basicSize = start[2] | (std::size_t{start[3]} << 8);
  if (basicSize < kLeastBasicHeader || basicSize > kMostArjBasicHeader) return "header size";
  if (bytes.size() - offset < kMarkerAndSize + basicSize + kCrcSize) {
    return "header past the end of the file";
  }
  const auto first = bytes.at(offset + kMarkerAndSize, 1);
  if (first.empty() || first[0] < kLeastBasicHeader || first[0] > basicSize) return "header size";
  return "header CRC";
}

std::string damageAt(std::string_view where, std::string_view what) {
  return std::string(where) + ": " + std::string(what);
}

std::string memberWhere(std::uint64_t index) { return "member " + std::to_string(index); }

}  // namespace

MemberWalk walkArjMembers(FileBytes& bytes, std::uint64_t offset, MemberSink& sink) {
  MemberWalk walk;
  // The main header names the archive and is no member; its extended
  // headers are skipped like a member's.
  const std::optional<ArjHeader> main = decodeArjHeader(bytes, offset);
  if (!main || main->end) {
    // Where no header is, the file does not start an archive: no end
    // marker is missing from it.
    const std::string_view fault = main ? "no header" : faultAt(bytes, offset);
    walk.damage = damageAt("main header", fault == "no end marker" ? "no header" : fault);
    return walk;
  }
  if (main->fileType != kMainHeaderType) {
    walk.damage = "main header: not a main header";
    return walk;
  }
  walk.part = (main->flags & kVolumeFlag) != 0;
  std::optional<std::uint64_t> next = pastArjExtendedHeaders(bytes, main->extendedAt);
  if (!next) {
    walk.damage = "main header: extended header";
    return walk;
  }
  // Each step moves on by at least 40 bytes (above), so the walk ends
  // within the file's size over 40 steps.
  std::array<std::uint8_t, kMostArjBasicHeader> name{};
  for (std::uint64_t index = 0;; ++index) {
    const std::uint64_t at = *next;
    const std::optional<ArjHeader> header = decodeArjHeader(bytes, at);
    if (!header) {
      walk.damage = damageAt(memberWhere(index), faultAt(bytes, at));
      return walk;
    }
    if (header->end) return walk;
    if (!header->nameEnded) {
      walk.damage = damageAt(memberWhere(index), "name not ended");
      return walk;
    }
    Member member;
    member.index = index;
    member.coding = header->host == kDosHost ? NameCoding::CodePage437 : NameCoding::Bytes;
    member.size = header->originalSize;
    member.packed = header->packedSize;
    member.methodNumber = header->method;
    if (header->method < kMethodWords.size()) member.method = kMethodWords[header->method];
    member.crc = header->crc;
    member.modified = header->host == kUnixHost || header->host == kNextHost
                          ? fromUnixTime(header->dateTime)
                          : fromDosDateTime(static_cast<std::uint16_t>(header->dateTime >> 16),
                                            static_cast<std::uint16_t>(header->dateTime));
    member.encrypted = (header->flags & kGarbledFlag) != 0;
    member.directory = header->fileType == kDirectoryType;
    member.label = header->fileType == kVolumeLabelType || header->fileType == kChapterLabelType;
    if (header->host < kHostWords.size()) member.host = kHostWords[header->host];
    member.flags = header->flags;
    // A member of several volumes is no split member: arj packs its piece
    // in each volume on its own, with the piece's own size and CRC-32, and
    // `arj t` tests each volume alone. So its piece is tested here too.
    if ((header->flags & (kVolumeFlag | kContinuedFlag)) != 0) walk.part = true;
    // The name is a view into the read just made, which the extended
    // headers' read replaces: it is kept in a buffer of the longest basic
    // header, never sized by the header.
    const std::size_t nameSize = header->name.size();
    std::copy(header->name.begin(), header->name.end(), name.begin());
    const std::uint64_t extendedAt = header->extendedAt;
    const std::uint64_t packed = header->packedSize;
    const std::optional<std::uint64_t> dataAt = pastArjExtendedHeaders(bytes, extendedAt);
    if (!dataAt) {
      walk.damage = damageAt(memberWhere(index), "extended header");
      return walk;
    }
    if (*dataAt > bytes.size() || packed > bytes.size() - *dataAt) {
      walk.damage = damageAt(memberWhere(index), "data past the end of the file");
      return walk;
    }
    member.name = std::span<const std::uint8_t>(name.data(), nameSize);
    member.dataAt = *dataAt;
    sink.member(member);
    ++walk.members;
    next = *dataAt + packed;
  }
}

}  // namespace vorka
