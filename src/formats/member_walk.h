#pragma once
// The member walk: every member of an archive, in the order the archive
// stores them, each given to a sink as it is decoded and never held, so
// that the memory a walk takes does not grow with the members it finds.
// Pure: it reads only through FileBytes, every length and offset read
// from a header is checked against the file before it is used, and every
// count is bounded.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/archive_kind.h"
#include "formats/file_bytes.h"

namespace vorka {

// How a member's stored name is to be read.
enum class NameCoding : std::uint8_t {
  CodePage437,  // made on DOS (ZIP host 0, ARJ host 0, LZH OS 'M', every ARC)
  Utf8,         // ZIP's UTF-8 flag (bit 11) or its Unicode path field
  Bytes,        // made on a Unix host, or any other: kept as bytes
};

// A member's date and time as stored: a DOS date and time, or an LZH
// level-2 Unix time taken in UTC.
struct StoredTime {
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
};

// The DOS date and time (as ZIP, ARJ, LZH levels 0 and 1, and ARC store
// them): the year from 1980, seconds in twos.
constexpr StoredTime fromDosDateTime(std::uint16_t date, std::uint16_t time) {
  return {
      static_cast<std::uint16_t>(1980 + (date >> 9)), static_cast<std::uint8_t>((date >> 5) & 15),
      static_cast<std::uint8_t>(date & 31),           static_cast<std::uint8_t>(time >> 11),
      static_cast<std::uint8_t>((time >> 5) & 63),    static_cast<std::uint8_t>((time & 31) * 2)};
}

// A Unix time (seconds since 1970-01-01 00:00:00 UTC) as a date and time
// in UTC.
StoredTime fromUnixTime(std::uint32_t seconds);

// One member as its header stores it. The views are valid only during the
// sink's call.
struct Member {
  std::uint64_t index = 0;             // from 0, in the archive's order
  std::span<const std::uint8_t> name;  // as stored (the Unicode path's, where ZIP has one)
  NameCoding coding = NameCoding::Bytes;
  std::uint64_t size = 0;  // original
  std::uint64_t packed = 0;
  // The format's own word for the method ("deflated", "method-4",
  // "lh5", "crunched"); empty for a number the format's table does not
  // know, which is written "method-N" from methodNumber.
  std::string_view method;
  std::uint32_t methodNumber = 0;
  std::uint32_t crc = 0;
  std::uint8_t crcDigits = 8;  // 8 for a CRC-32, 4 for a CRC-16
  std::optional<StoredTime> modified;
  bool encrypted = false;
  bool directory = false;
  bool label = false;        // an ARJ chapter or volume label
  std::uint64_t dataAt = 0;  // where its packed data start in the file
  // The format's flags for the member as stored (ZIP's general purpose
  // flags, ARJ's flags), which some methods read; 0 where it has none.
  std::uint16_t flags = 0;
  // Its data go on in, or come from, another part of a split set or a
  // multi-volume archive: they cannot be tested from this file alone.
  bool split = false;
  // The format's host system, where it stores one ("dos", "unix", ...):
  // empty where it stores none.
  std::string_view host;
};

class MemberSink {
 public:
  virtual ~MemberSink() = default;
  virtual void member(const Member& member) = 0;
};

// What a walk found beyond its members.
struct MemberWalk {
  std::uint64_t members = 0;  // the members given to the sink
  // Empty when the chain went on and ended as the format says; else what
  // is wrong and where, a fixed phrase after the member's index: "member
  // 3: header CRC", "member 0: data past the end of the file".
  std::string damage;
  // The file is one part of a split set or a multi-volume archive: the
  // walk went as far as the part goes.
  bool part = false;
};

// Walks the members of the archive that the confirming examination found:
// of kind, its first header (ZIP: its first local header) at offset.
// Unknown walks nothing. A chain that breaks, a header that fails its
// check or a size past the end stops the walk with its damage; the
// members before it have been given.
MemberWalk walkMembers(ArchiveKind kind, FileBytes& bytes, std::uint64_t offset, MemberSink& sink);

}  // namespace vorka
