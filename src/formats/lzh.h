#pragma once
// LZH's member headers: the one decoder of a header, and the check of the
// confirming examination built on it. Pure: it reads only through
// FileBytes, and every length read from the header is checked against the
// file before it is used.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// One LZH member's header as it is stored, of any level: the method's
// five bytes from 2, the packed and original sizes (LE32 at 7 and 11), the
// date and time (LE32 at 15: DOS-packed at levels 0 and 1, POSIX time at
// 2 and 3), the attribute (19), the level (20); at levels 0 and 1 the
// name's length (21), the name and the data's CRC-16 after it, at level 1
// the host after that; at levels 2 and 3 the CRC-16 at 21, the host at 23
// and the name in an extended header (type 1).
struct LzhHeader {
  std::string_view basis;  // "level 0 header" ... "level 3 header"
  std::uint8_t level = 0;
  std::array<char, 5> method{};  // "-lh5-"
  std::uint32_t packedSize = 0;
  std::uint32_t originalSize = 0;
  std::uint32_t dateTime = 0;
  std::uint8_t attribute = 0;
  std::uint16_t crc = 0;  // of the original data
  std::uint8_t host = 0;  // 0 at level 0, which has none
  // Where the name's bytes are in the file and how many: the base
  // header's name at levels 0 and 1, the name extended header's at 2 and
  // 3 (none, size 0, where there is none). A reader reads them from there.
  std::uint64_t nameAt = 0;
  std::size_t nameSize = 0;
  // Where the packed data start, and where they end: the next header or
  // the end mark. At level 1 the stored packed size counts the extended
  // headers after the base header; packedSize and dataAt are those of the
  // data after them.
  std::uint64_t dataAt = 0;
  std::uint64_t nextAt = 0;
  // Where the directory extended header's data are (type 2: the path's
  // parts, each ended by 0xFF) and how many, none where there is none; at
  // level 1 a name extended header (type 1) stands in for the base
  // header's name. The OS byte at level 0 where the header holds one
  // after the CRC-16 (lha's Unix extension).
  std::uint64_t directoryAt = 0;
  std::size_t directorySize = 0;
};

// Why a header is no member header, for the member walk's damage.
enum class LzhFault : std::uint8_t {
  NoHeader,         // no known method or level there
  HeaderSize,       // the header's size cannot hold its fields
  HeaderCut,        // the file ends within the header
  Checksum,         // levels 0 and 1: the header's checksum
  HeaderCrc,        // levels 2 and 3: the header's CRC-16
  ExtendedHeaders,  // an extended header's size, or a chain that runs on
  DataPastEnd,      // the packed data run past the file's end
};

// The member header at offset, checked whole: a known method, the level's
// checksum or CRC-16 right, its extended headers within it, and its packed
// data within the file. Nothing when these do not all hold. At most three
// reads.
std::optional<LzhHeader> decodeLzhHeader(FileBytes& bytes, std::uint64_t offset);
// The same, saying in fault why there is no header where there is none.
std::optional<LzhHeader> decodeLzhHeader(FileBytes& bytes, std::uint64_t offset, LzhFault& fault);

// An LZH member header at offset: of level 0 to 3, with a known method
// (-lh0- to -lh7-, -lhd-, -lzs-, -lz4-, -lz5- and the other common ones),
// the whole header within the file, its checksum (levels 0 and 1) or its
// CRC-16 (levels 2 and 3) right, and its packed data within the file.
// Where the data end, the archive must go on or end: the file ends there,
// or the end mark 0 stands there, or the start of another member's
// header, its method known, its checksum right at levels 0 and 1, its
// data within the file ("level 0 header" to "level 3 header", the offset
// given). Nothing when these do not all hold. At most four reads, the
// one where the data end of at most 257 bytes: neither the second
// member's extended headers nor what follows it are looked at.
std::optional<Confirmation> confirmLzhAt(FileBytes& bytes, std::uint64_t offset);

}  // namespace vorka
