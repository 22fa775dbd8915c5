#include "formats/zip.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/byte_order.h"
#include "formats/container_headers.h"

namespace vorka {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64RecordSize = 56;  // without its extensible data
// The end search reads this much of the file's tail at once: the end
// record, the longest comment after it, and the ZIP64 locator before it.
constexpr std::size_t kEndWindow = kZip64LocatorSize + kEndRecordSize + kLongestComment;
static_assert(kEndWindow <= kMostBytesAtOnce);
// The record itself starts within the last bytes where the archivers look
// for it: the record and the longest comment.
constexpr std::size_t kEndSearch = kEndRecordSize + kLongestComment;
constexpr std::size_t kMostEndRecords = 4;
// What a whole archive holds after a local header whose sizes follow its
// data, however short the data: the data descriptor (12 bytes without its
// signature), a central header and the end record.
constexpr std::size_t kLeastAfterStreamedHeader = 12 + kCentralHeaderSize + kEndRecordSize;

constexpr std::uint32_t kLocalSignature = 0x04034B50;         // PK\3\4
constexpr std::uint32_t kCentralSignature = 0x02014B50;       // PK\1\2
constexpr std::uint32_t kEndSignature = 0x06054B50;           // PK\5\6
constexpr std::uint32_t kZip64RecordSignature = 0x06064B50;   // PK\6\6
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;  // PK\6\7
constexpr std::uint32_t kSplitSignature = 0x08074B50;         // PK\7\8
constexpr std::uint32_t kSpannedSignature = 0x30304B50;       // PK00
constexpr std::uint32_t kArchiveExtraSignature = 0x08064B50;  // PK\6\8

constexpr std::uint16_t kEscaped16 = 0xFFFF;
constexpr std::uint32_t kEscaped32 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64ExtraTag = 0x0001;

// The highest version needed to extract that any ZIP feature asks for is
// 6.3 (63); a version above it is no archiver's, but bytes that merely
// begin like a header.
constexpr std::uint8_t kHighestVersionNeeded = 63;

// The compression methods archivers write: stored (0), shrunk (1), reduced
// with four factors (2-5), imploded (6), deflated (8), deflate64 (9), the
// older tersing (10), bzip2 (12), LZMA (14), the mainframe compressor (16),
// the newer tersing (18), LZ77 for mainframes (19), zstd as first numbered
// (20) and since (93), MP3 (94), xz (95), JPEG (96), WavPack (97), PPMd
// (98), and 99 for an entry under AES. The numbers kept for methods no
// archiver writes (7, 11, 13, 15, 17) and every other are an unknown
// method: an entry of one confirms only where its local and central
// headers agree on it, so that bytes beginning like a header by chance
// rarely pass.
constexpr auto kKnownMethods = std::to_array<std::uint16_t>(
    {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 16, 18, 19, 20, 93, 94, 95, 96, 97, 98, 99});

// A number of a span whose size was checked before: 0 past its end.
std::uint16_t u16(Bytes bytes, std::size_t offset) { return le16At(bytes, offset).value_or(0); }
std::uint32_t u32(Bytes bytes, std::size_t offset) { return le32At(bytes, offset).value_or(0); }
std::uint64_t u64(Bytes bytes, std::size_t offset) { return le64At(bytes, offset).value_or(0); }

bool signatureAt(Bytes bytes, std::size_t offset, std::uint32_t signature) {
  const auto value = le32At(bytes, offset);
  return value && *value == signature;
}

bool isKnownMethod(std::uint16_t method) {
  return std::find(kKnownMethods.begin(), kKnownMethods.end(), method) != kKnownMethods.end();
}

// The ZIP64 field of an extra field: nothing when the fields do not lie
// within it or none is the ZIP64 one.
std::optional<Bytes> zip64Field(Bytes extra) { return zipExtraField(extra, kZip64ExtraTag); }

using LocalEntry = ZipLocalHeader;

}  // namespace

std::optional<std::span<const std::uint8_t>> zipExtraField(std::span<const std::uint8_t> extra,
                                                           std::uint16_t tag) {
  for (std::size_t at = 0; extra.size() - at >= 4;) {
    const std::size_t length = u16(extra, at + 2);
    if (extra.size() - at - 4 < length) return std::nullopt;
    if (u16(extra, at) == tag) return extra.subspan(at + 4, length);
    at += 4 + length;
  }
  return std::nullopt;
}

std::optional<ZipLocalHeader> decodeZipLocalHeader(FileBytes& bytes, std::uint64_t offset,
                                                   std::uint64_t limit) {
  if (offset > limit || limit - offset < kLocalHeaderSize) return std::nullopt;
  const Bytes header = bytes.at(offset, kLocalHeaderSize);
  if (header.size() < kLocalHeaderSize || !signatureAt(header, 0, kLocalSignature)) {
    return std::nullopt;
  }
  ZipLocalHeader entry;
  entry.versionNeeded = header[4];
  entry.host = header[5];
  entry.flags = u16(header, 6);
  entry.method = u16(header, 8);
  entry.time = u16(header, 10);
  entry.date = u16(header, 12);
  entry.crc = u32(header, 14);
  entry.compressed = u32(header, 18);
  entry.uncompressed = u32(header, 22);
  entry.nameLength = u16(header, 26);
  entry.extraLength = u16(header, 28);
  if (entry.versionNeeded > kHighestVersionNeeded) return std::nullopt;
  const std::uint64_t nameAndExtra = std::uint64_t{entry.nameLength} + entry.extraLength;
  if (nameAndExtra > limit - offset - kLocalHeaderSize) return std::nullopt;
  entry.nameAt = offset + kLocalHeaderSize;
  entry.dataAt = offset + kLocalHeaderSize + nameAndExtra;
  return entry;
}

namespace {

// The local header at offset whose name and extra field end by limit, with
// an archiver's version needed to extract. Nothing when no such header is
// there.
std::optional<LocalEntry> localHeaderAt(FileBytes& bytes, std::uint64_t offset,
                                        std::uint64_t limit) {
  return decodeZipLocalHeader(bytes, offset, limit);
}

// The size of an entry's data as its local header states it: for ZIP64,
// from the ZIP64 field of its extra field, which in a local header holds
// both sizes, the uncompressed first. Nothing when the size follows the
// data, or the field is not there to give it.
std::optional<std::uint64_t> statedDataSize(FileBytes& bytes, const LocalEntry& entry) {
  if (entry.sizesAfterData()) return std::nullopt;
  if (entry.compressed != kEscaped32) return entry.compressed;
  const Bytes extra = bytes.at(entry.dataAt - entry.extraLength, entry.extraLength);
  if (extra.size() < entry.extraLength) return std::nullopt;
  const auto field = zip64Field(extra);
  if (!field) return std::nullopt;
  return le64At(*field, 8);
}

// Whether what follows the first entry of an archive that starts at the
// file's start is what the format puts there. After the data, whose end
// its local header states: another local header, the archive extra data
// record or the central directory; in the first part of a split set the
// part may end first, the data running on into the next part. After a
// header whose sizes follow the data, whose end only decompressing would
// find, a whole archive must still hold a data descriptor, a central
// header and an end record.
bool entryChainGoesOn(FileBytes& bytes, const LocalEntry& entry, bool wholeArchive) {
  const std::uint64_t room = bytes.size() - entry.dataAt;
  if (entry.sizesAfterData()) return !wholeArchive || room >= kLeastAfterStreamedHeader;
  const auto dataSize = statedDataSize(bytes, entry);
  if (!dataSize) return false;
  if (*dataSize > room || room - *dataSize < 4) return !wholeArchive;
  const auto next = le32At(bytes.at(entry.dataAt + *dataSize, 4), 0);
  return next && (*next == kLocalSignature || *next == kCentralSignature ||
                  *next == kArchiveExtraSignature);
}

using DirectoryEnd = ZipDirectoryEnd;

// The end record at offset of window, which stands at file offset position.
DirectoryEnd endFromRecord(Bytes window, std::size_t offset, std::uint64_t position) {
  return {u16(window, offset + 4),  u16(window, offset + 6),  u16(window, offset + 10),
          u32(window, offset + 12), u32(window, offset + 16), position};
}

// The ZIP64 end record that the locator at file offset locator names, by
// its stated offset: the record ends at the locator, and the directory it
// describes ends where it starts. It is looked for right before the
// locator (the record without extensible data, wherever the archive
// starts) and at the stated offset (an archive at the file's start).
// Nothing when neither place holds such a record.
std::optional<DirectoryEnd> zip64End(FileBytes& bytes, std::uint64_t locator,
                                     std::uint64_t statedOffset) {
  if (locator < kZip64RecordSize) return std::nullopt;
  const std::array<std::uint64_t, 2> places = {locator - kZip64RecordSize, statedOffset};
  for (const std::uint64_t place : places) {
    if (place > locator - kZip64RecordSize) continue;
    const Bytes record = bytes.at(place, kZip64RecordSize);
    if (record.size() < kZip64RecordSize || !signatureAt(record, 0, kZip64RecordSignature) ||
        u64(record, 4) != locator - place - 12) {
      continue;
    }
    const DirectoryEnd end{u32(record, 16), u32(record, 20), u64(record, 32),
                           u64(record, 40), u64(record, 48), place};
    if (end.directoryOffset <= statedOffset &&
        statedOffset - end.directoryOffset == end.directorySize) {
      return end;
    }
  }
  return std::nullopt;
}

// What the first central header says of its entry.
struct CentralEntry {
  std::uint8_t versionNeeded = 0;
  std::uint16_t method = 0;
  std::uint16_t nameLength = 0;
  std::uint64_t disk = 0;  // the disk where its local header stands
  std::uint64_t localOffset = 0;
};

// Fills in entry's escaped local offset and disk from extra, the extra
// field of a central header whose sizes were uncompressed and compressed:
// the ZIP64 field holds, in this order, each escaped size, offset and
// disk, and only those. False when it is not there to give them.
bool takeZip64Fields(Bytes extra, std::uint32_t uncompressed, std::uint32_t compressed,
                     CentralEntry& entry) {
  const auto field = zip64Field(extra);
  if (!field) return false;
  std::size_t next = (uncompressed == kEscaped32 ? 8 : 0) + (compressed == kEscaped32 ? 8 : 0);
  if (entry.localOffset == kEscaped32) {
    const auto offset = le64At(*field, next);
    if (!offset) return false;
    entry.localOffset = *offset;
    next += 8;
  }
  if (entry.disk == kEscaped16) {
    const auto disk = le32At(*field, next);
    if (!disk) return false;
    entry.disk = *disk;
  }
  return true;
}

// The central header at file offset start, the first of a directory of
// directorySize bytes, which it must lie within, name, extra field and
// comment with it. Nothing when there is none, or its version needed to
// extract is no archiver's.
std::optional<CentralEntry> firstCentralHeader(FileBytes& bytes, std::uint64_t start,
                                               std::uint64_t directorySize) {
  if (directorySize < kCentralHeaderSize) return std::nullopt;
  const Bytes header = bytes.at(start, kCentralHeaderSize);
  if (header.size() < kCentralHeaderSize || !signatureAt(header, 0, kCentralSignature)) {
    return std::nullopt;
  }
  const std::uint16_t nameLength = u16(header, 28);
  CentralEntry entry{header[6], u16(header, 10), nameLength, u16(header, 34), u32(header, 42)};
  if (entry.versionNeeded > kHighestVersionNeeded) return std::nullopt;
  const std::uint16_t extraLength = u16(header, 30);
  const std::uint64_t variable = std::uint64_t{nameLength} + extraLength + u16(header, 32);
  if (variable > directorySize - kCentralHeaderSize) return std::nullopt;
  if (entry.localOffset != kEscaped32 && entry.disk != kEscaped16) return entry;
  const std::uint32_t uncompressed = u32(header, 24);
  const std::uint32_t compressed = u32(header, 20);
  const Bytes extra = bytes.at(start + kCentralHeaderSize + nameLength, extraLength);
  if (extra.size() < extraLength || !takeZip64Fields(extra, uncompressed, compressed, entry)) {
    return std::nullopt;
  }
  return entry;
}

// Where the directory that end describes starts in the file, when its
// fields can describe a directory of one entry or more on this disk,
// lying wholly before end.endsAt and starting no nearer the file's start
// than its stated offset. Reads nothing.
std::optional<std::uint64_t> directoryStart(const DirectoryEnd& end) {
  if (end.directoryDisk != end.thisDisk || end.entries == 0 || end.directorySize > end.endsAt) {
    return std::nullopt;
  }
  const std::uint64_t start = end.endsAt - end.directorySize;
  if (end.directoryOffset > start) return std::nullopt;
  return start;
}

// The phrases of an archive found from its end, as bytes follow its end
// record's comment or not.
struct EndBasis {
  std::string_view ending;
  std::string_view bytesAfter;
};
constexpr EndBasis kWholeArchive{"end of central directory",
                                 "end of central directory, bytes after it"};
constexpr EndBasis kLastPart{"end of central directory, last part",
                             "end of central directory, last part, bytes after it"};

// The archive whose directory end is end, bytes after its end record's
// comment when bytesAfter. The archive begins at its first entry's local
// header, which lies before the directory and gives the kind; an entry of
// an unknown method confirms only where its local header agrees with its
// central one (method, version needed, name length). An end of no entries
// confirms nothing: an empty archive is the end record alone
// (confirmZipAtStart), and the same 22 bytes behind other bytes hold no
// archive of them.
std::optional<Confirmation> confirmDirectory(FileBytes& bytes, const DirectoryEnd& end,
                                             bool bytesAfter) {
  const auto start = directoryStart(end);
  if (!start) return std::nullopt;
  const std::uint64_t prefix = *start - end.directoryOffset;
  const auto entry = firstCentralHeader(bytes, *start, end.directorySize);
  if (!entry) return std::nullopt;
  if (entry->disk != end.thisDisk) {
    // The last part of a split set, the first entry in an earlier part:
    // the end of the entries of the earlier parts comes before the
    // directory, and the central header alone must be an archiver's.
    if (entry->disk > end.thisDisk || *start == 0 || !isKnownMethod(entry->method)) {
      return std::nullopt;
    }
    return Confirmation{zipKindOfVersion(entry->versionNeeded), prefix,
                        bytesAfter ? kLastPart.bytesAfter : kLastPart.ending};
  }
  if (entry->localOffset > end.directoryOffset) return std::nullopt;
  const std::uint64_t local = prefix + entry->localOffset;
  const auto header = localHeaderAt(bytes, local, *start);
  if (!header) return std::nullopt;
  if (!header->sizesAfterData() && header->compressed != kEscaped32 &&
      header->compressed > *start - header->dataAt) {
    return std::nullopt;
  }
  const bool agree = header->method == entry->method &&
                     header->versionNeeded == entry->versionNeeded &&
                     header->nameLength == entry->nameLength;
  if (!(isKnownMethod(header->method) && isKnownMethod(entry->method)) && !agree) {
    return std::nullopt;
  }
  return Confirmation{zipKindOfVersion(header->versionNeeded), local,
                      bytesAfter ? kWholeArchive.bytesAfter : kWholeArchive.ending};
}

// The ways an archive starts at the file's first byte with a local header:
// at once, or after the marker of a split or spanned archive. The first
// part of a split archive ends where the part's size says, its first
// entry's data running on into the next part; the spanned marker stays
// only on an archive that fitted in one, a whole archive.
struct StartForm {
  std::uint32_t signature;
  std::uint64_t headerAt;
  bool wholeArchive;
  std::string_view basis;
};
constexpr auto kStartForms = std::to_array<StartForm>({
    {kLocalSignature, 0, true, "local header"},
    {kSplitSignature, 4, false, "split marker"},
    {kSpannedSignature, 4, true, "spanned marker"},
});

}  // namespace

std::optional<Confirmation> confirmZipAtStart(FileBytes& bytes) {
  const std::uint64_t size = bytes.size();
  const Bytes first = bytes.at(0, kEndRecordSize);
  const auto signature = le32At(first, 0);
  if (!signature) return std::nullopt;
  if (*signature == kEndSignature) {
    // An archive of no entries: its end record and comment are the file,
    // so its directory is empty.
    if (first.size() < kEndRecordSize || u16(first, 8) != 0 || u16(first, 10) != 0 ||
        u32(first, 12) != 0 || kEndRecordSize + u16(first, 20) != size) {
      return std::nullopt;
    }
    return Confirmation{ArchiveKind::Zip1, 0, "empty archive"};
  }
  for (const StartForm& form : kStartForms) {
    if (*signature != form.signature) continue;
    // An entry of an unknown method is left to the search from the end,
    // where its central header can agree with it.
    const auto entry = localHeaderAt(bytes, form.headerAt, size);
    if (!entry || !isKnownMethod(entry->method) ||
        !entryChainGoesOn(bytes, *entry, form.wholeArchive)) {
      return std::nullopt;
    }
    return Confirmation{zipKindOfVersion(entry->versionNeeded), 0, form.basis};
  }
  return std::nullopt;
}

namespace {

// The end records of the file, looked for as the archivers look for them:
// from the end back, starting within the last kEndSearch bytes, their
// comment within the file, whatever bytes follow the comment (padding to a
// block, a signature appended). Each record whose fields can describe a
// directory in the file (a ZIP64 one where its locator names it) is given
// to found with whether bytes follow its comment; the first answer found
// gives is the search's. Found may read the file: such records are few in
// a real archive (one, or a false one in its comment or in what follows),
// many only in bytes made to cost reads, so only the last kMostEndRecords
// of them are given.
template <typename Answer, typename Found>
std::optional<Answer> searchEndRecords(FileBytes& bytes, Found found) {
  const std::uint64_t size = bytes.size();
  const std::uint64_t windowStart = size - std::min<std::uint64_t>(size, kEndWindow);
  Bytes window = bytes.at(windowStart, kEndWindow);
  // The window is kept for the records before it, copied once a record is
  // there to give, whose checks read elsewhere in the file.
  std::vector<std::uint8_t> kept;
  if (window.size() < kEndRecordSize) return std::nullopt;
  const std::size_t lowest =
      static_cast<std::size_t>(size - std::min<std::uint64_t>(size, kEndSearch) - windowStart);
  std::size_t checked = 0;
  for (std::size_t at = window.size() - kEndRecordSize + 1; at-- > lowest;) {
    const std::uint64_t position = windowStart + at;
    const std::uint64_t recordAndComment = kEndRecordSize + u16(window, at + 20);
    if (!signatureAt(window, at, kEndSignature) || recordAndComment > size - position) continue;
    DirectoryEnd end = endFromRecord(window, at, position);
    const bool zip64Locator = at >= kZip64LocatorSize &&
                              signatureAt(window, at - kZip64LocatorSize, kZip64LocatorSignature);
    if (!zip64Locator && !directoryStart(end)) continue;
    if (checked++ == kMostEndRecords) return std::nullopt;
    if (kept.empty()) {
      kept.assign(window.begin(), window.end());
      window = kept;
    }
    if (zip64Locator) {
      const std::uint64_t statedOffset = u64(window, at - kZip64LocatorSize + 8);
      if (const auto zip64 = zip64End(bytes, position - kZip64LocatorSize, statedOffset)) {
        end = *zip64;
      }
    }
    const bool bytesAfter = recordAndComment < size - position;
    if (auto answer = found(end, bytesAfter)) return answer;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ZipCentralHeader> decodeZipCentralHeader(std::span<const std::uint8_t> header) {
  if (header.size() < kCentralHeaderSize || !signatureAt(header, 0, kCentralSignature)) {
    return std::nullopt;
  }
  ZipCentralHeader entry;
  entry.host = header[5];
  entry.versionNeeded = header[6];
  entry.flags = u16(header, 8);
  entry.method = u16(header, 10);
  entry.time = u16(header, 12);
  entry.date = u16(header, 14);
  entry.crc = u32(header, 16);
  entry.compressed = u32(header, 20);
  entry.uncompressed = u32(header, 24);
  const std::size_t nameLength = u16(header, 28);
  const std::size_t extraLength = u16(header, 30);
  const std::size_t commentLength = u16(header, 32);
  entry.disk = u16(header, 34);
  entry.externalAttributes = u32(header, 38);
  entry.localOffset = u32(header, 42);
  if (entry.versionNeeded > kHighestVersionNeeded) return std::nullopt;
  if (header.size() - kCentralHeaderSize < nameLength + extraLength) return std::nullopt;
  entry.name = header.subspan(kCentralHeaderSize, nameLength);
  entry.extra = header.subspan(kCentralHeaderSize + nameLength, extraLength);
  entry.length = kCentralHeaderSize + nameLength + extraLength + commentLength;
  const bool escaped = entry.uncompressed == kEscaped32 || entry.compressed == kEscaped32 ||
                       entry.localOffset == kEscaped32 || entry.disk == kEscaped16;
  if (!escaped) return entry;
  // The ZIP64 field holds, in this order, each escaped number and only
  // those: the sizes, the offset (8 bytes each) and the disk (4).
  const auto field = zip64Field(entry.extra);
  if (!field) return std::nullopt;
  std::size_t next = 0;
  for (std::uint64_t* number : {&entry.uncompressed, &entry.compressed, &entry.localOffset}) {
    if (*number != kEscaped32) continue;
    const auto value = le64At(*field, next);
    if (!value) return std::nullopt;
    *number = *value;
    next += 8;
  }
  if (entry.disk == kEscaped16) {
    const auto disk = le32At(*field, next);
    if (!disk) return std::nullopt;
    entry.disk = *disk;
  }
  return entry;
}

std::optional<ZipDirectoryEnd> findZipDirectoryEnd(FileBytes& bytes) {
  return searchEndRecords<ZipDirectoryEnd>(
      bytes, [](const DirectoryEnd& end, bool) -> std::optional<ZipDirectoryEnd> {
        if (!directoryStart(end)) return std::nullopt;
        return end;
      });
}

std::optional<Confirmation> confirmZipByEnd(FileBytes& bytes) {
  const auto found = searchEndRecords<Confirmation>(
      bytes, [&bytes](const DirectoryEnd& end, bool bytesAfter) -> std::optional<Confirmation> {
        auto archive = confirmDirectory(bytes, end, bytesAfter);
        // A ZIP archive with bytes before and after it, in a file that
        // starts with another container's header (a tar, which ends in
        // blocks of zeros after its last member; a compressed stream of
        // stored blocks, which ends in its check), is a member of that
        // container, not the file's: the search ends with no archive.
        if (archive && bytesAfter && archive->offset > 0 && startsWithContainerHeader(bytes)) {
          return Confirmation{ArchiveKind::Unknown, 0, {}};
        }
        return archive;
      });
  if (!found || found->kind == ArchiveKind::Unknown) return std::nullopt;
  return found;
}

}  // namespace vorka
