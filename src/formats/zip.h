#pragma once
// ZIP's headers: the decoder of a local file header, and the checks of the
// confirming examination built on it. Pure: they read only through
// FileBytes, and every length and offset read from a header is checked
// against the file before it is used.
#include <cstdint>
#include <optional>
#include <span>

#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// One local file header as it is stored: the signature PK\3\4, the
// version needed to extract and its host byte, the flags, the method, the
// time and date (LE16 each, as DOS packs them), the CRC-32, the packed and
// original sizes (LE32, escaped 0xFFFFFFFF for ZIP64, whose extra field
// then holds them), the name's and the extra field's lengths, then the
// name and the extra field.
struct ZipLocalHeader {
  std::uint8_t versionNeeded = 0;
  std::uint8_t host = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;           // 0 where the sizes follow the data (flag bit 3)
  std::uint32_t compressed = 0;    // as the header has it: escaped for ZIP64
  std::uint32_t uncompressed = 0;  // as the header has it
  std::uint16_t nameLength = 0;
  std::uint16_t extraLength = 0;
  std::uint64_t nameAt = 0;  // the file offset of the name; the extra field follows it
  std::uint64_t dataAt = 0;  // the file offset its data starts at

  // Whether the sizes and CRC follow the data, in a data descriptor.
  bool sizesAfterData() const { return (flags & 0x0008) != 0; }
};

// The local header at offset whose name and extra field end by limit (a
// file offset), with a version needed to extract that an archiver writes
// (6.3 at most). Nothing when no such header is there. One read of its 30
// bytes.
std::optional<ZipLocalHeader> decodeZipLocalHeader(FileBytes& bytes, std::uint64_t offset,
                                                   std::uint64_t limit);

// The field of tag in an extra field (its data, without the tag and
// length): nothing when the fields do not lie within extra up to it, or
// none is of tag.
std::optional<std::span<const std::uint8_t>> zipExtraField(std::span<const std::uint8_t> extra,
                                                           std::uint16_t tag);

// One central file header as it is stored: the signature PK\1\2, the
// version made by (its host byte), the version needed, the flags, the
// method, the time and date, the CRC-32, the sizes, the lengths of the
// name, extra field and comment, the disk where the local header stands,
// the attributes and the local header's offset, then the name, the extra
// field and the comment. Sizes, offset and disk escaped for ZIP64 are
// taken from the ZIP64 field of the extra field.
struct ZipCentralHeader {
  std::uint8_t host = 0;
  std::uint8_t versionNeeded = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
  std::uint64_t disk = 0;
  std::uint32_t externalAttributes = 0;
  std::uint64_t localOffset = 0;  // as stated: from the archive's start
  std::span<const std::uint8_t> name;
  std::span<const std::uint8_t> extra;
  std::uint64_t length = 0;  // the whole header's, its comment with it
};

// The central header at the start of header, whose fixed part, name and
// extra field lie within it (its comment need not), with an archiver's
// version needed to extract and the ZIP64 fields its escaped numbers ask
// for. Nothing when no such header is there. Reads nothing: the views are
// into header.
std::optional<ZipCentralHeader> decodeZipCentralHeader(std::span<const std::uint8_t> header);

// What the end of an archive says of its central directory: the end
// record's, or the ZIP64 end record's where its locator names one.
struct ZipDirectoryEnd {
  std::uint64_t thisDisk = 0;
  std::uint64_t directoryDisk = 0;  // the disk where the directory starts
  std::uint64_t entries = 0;
  std::uint64_t directorySize = 0;
  std::uint64_t directoryOffset = 0;  // as stated: from the archive's start
  std::uint64_t endsAt = 0;           // the file offset the directory must end at
};

// The last end record that the search of confirmZipByEnd finds whose
// fields can describe a directory of one entry or more on its disk, lying
// wholly before the record. Nothing when there is none.
std::optional<ZipDirectoryEnd> findZipDirectoryEnd(FileBytes& bytes);

// A ZIP archive that starts at the file's first byte: a local file header
// there ("local header"); the split marker PK\7\8 or the spanned marker
// PK00 with a local header after it ("split marker", "spanned marker");
// or an end of central directory record of no entries alone, the record
// and its comment the whole file ("empty archive"). The local header must
// be of a known method, and what its data is followed by where its sizes
// say the format's: another local header, the archive extra data record
// or the central directory (in the first part of a split set the data may
// run on past the part's end; a header whose sizes follow its data leaves
// room for a data descriptor, a central header and an end record). The
// kind is that of the first entry's version needed to extract
// (zipKindOfVersion); an empty archive is of the older kind, as its fifth
// byte says. Offset 0. What follows the archive is not looked at. Nothing
// when the start confirms no ZIP archive.
std::optional<Confirmation> confirmZipAtStart(FileBytes& bytes);

// A ZIP archive found from the file's end, wherever it starts: the last
// end of central directory record starting within the file's last 65,557
// bytes (the record and the longest comment), its comment within the
// file, bytes after the comment or none (the ZIP64 locator and record
// before it when it points to them), whose central directory of one entry
// or more lies within the file before it and starts with a central file
// header. The first entry's local header is confirmed where its central
// header says (its offset, plus the bytes found before the archive: where
// the directory is less where the record says it is), and gives the kind
// ("end of central directory"); an entry of an unknown method only where
// its local and central headers agree on it. The offset is where that
// header starts, so a self-extractor whose offsets count from the file's
// start (as zip -A adjusts them) and one whose offsets count from the
// archive's start give the same. In the last part of a split set, whose
// first entry lies in another part, the central header's version gives
// it, the directory not the part's first bytes ("end of central
// directory, last part"). Either phrase gains ", bytes after it" when
// bytes follow the comment; such an archive in a file that starts with a
// tar header is that tar's member, and nothing. Nothing when no such
// record is found.
std::optional<Confirmation> confirmZipByEnd(FileBytes& bytes);

}  // namespace vorka
