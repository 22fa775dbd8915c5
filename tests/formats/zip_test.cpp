#include "formats/zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "header_bytes.h"

namespace vorka {
namespace {

using namespace std::string_literals;

// The count-byte little-endian form of value.
std::string le(std::uint64_t value, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// base with bytes written over it from position on.
std::string with(std::string base, std::size_t position, const std::string& bytes) {
  base.replace(position, bytes.size(), bytes);
  return base;
}

constexpr std::uint32_t kEscaped = 0xFFFFFFFF;

struct Local {
  std::uint8_t version = 20;
  std::uint16_t flags = 0;
  std::uint16_t method = 8;
  std::uint32_t compressed = 3;  // the data's size
  std::string extra{};
};

// A local header named "a".
std::string localHeader(const Local& l) {
  return "PK\3\4"s + le(l.version, 2) + le(l.flags, 2) + le(l.method, 2) +
         le(0, 8) /* time, date, CRC */ + le(l.compressed, 4) + le(l.compressed, 4) + le(1, 2) +
         le(l.extra.size(), 2) + "a" + l.extra;
}

// The ZIP64 field of a local header's extra field: both sizes.
std::string localZip64Field(std::uint64_t size) {
  return le(1, 2) + le(16, 2) + le(size, 8) + le(size, 8);
}

struct Central {
  std::uint8_t version = 20;
  std::uint16_t method = 8;
  std::uint32_t sizes = 3;
  std::uint16_t disk = 0;
  std::uint32_t localOffset = 0;
  std::string extra{};
};

// A central header named "a", no comment.
std::string centralHeader(const Central& c) {
  return "PK\1\2"s + le(0x031E, 2) + le(c.version, 2) + le(0, 2) + le(c.method, 2) + le(0, 8) +
         le(c.sizes, 4) + le(c.sizes, 4) + le(1, 2) + le(c.extra.size(), 2) + le(0, 2) +
         le(c.disk, 2) + le(0, 6) + le(c.localOffset, 4) + "a" + c.extra;
}

struct End {
  std::uint16_t thisDisk = 0;  // the directory's disk too
  std::uint16_t entries = 1;
  std::uint32_t directorySize = 0;
  std::uint32_t directoryOffset = 0;
  std::string comment{};
};

std::string endRecord(const End& e) {
  return "PK\5\6"s + le(e.thisDisk, 2) + le(e.thisDisk, 2) + le(e.entries, 2) + le(e.entries, 2) +
         le(e.directorySize, 4) + le(e.directoryOffset, 4) + le(e.comment.size(), 2) + e.comment;
}

// A one-entry archive after front: local header, three bytes of data,
// central header, end record, trailing.
struct Archive {
  std::string front{};    // bytes before the archive
  bool adjusted = false;  // offsets from the file's start, as a self-extractor's
  std::uint8_t version = 20;
  std::uint16_t method = 8;
  std::uint16_t centralMethod = 0xFFFF;  // the central header's, when not method
  // The local header's sizes after the data, in a data descriptor.
  bool streamed = false;
  std::uint16_t thisDisk = 0;
  std::uint16_t entryDisk = 0;
  // A ZIP64 end record and locator, the end record's fields escaped, and
  // the entry's sizes and offset in its ZIP64 extra field, after another.
  bool zip64 = false;
  std::string extensible{};  // the ZIP64 end record's extensible data
  std::string comment{};
  std::string trailing{};  // bytes after the end record's comment
};

std::string zipFile(const Archive& a) {
  const std::uint64_t origin = a.adjusted ? 0 : a.front.size();
  std::string file = a.front +
                     localHeader({.version = a.version,
                                  .flags = static_cast<std::uint16_t>(a.streamed ? 8 : 0),
                                  .method = a.method,
                                  .compressed = a.streamed ? 0u : 3u}) +
                     "xyz";
  if (a.streamed) file += "PK\7\x08"s + le(0, 4) + le(3, 4) + le(3, 4);
  const std::uint64_t directoryAt = file.size();
  const std::uint16_t centralMethod = a.centralMethod == 0xFFFF ? a.method : a.centralMethod;
  Central central{.version = a.version,
                  .method = centralMethod,
                  .disk = a.entryDisk,
                  .localOffset = static_cast<std::uint32_t>(a.front.size() - origin)};
  if (a.zip64) {
    central.extra = "UT"s + le(1, 2) + "x" + le(1, 2) + le(24, 2) + le(3, 8) + le(3, 8) +
                    le(central.localOffset, 8);
    central.sizes = kEscaped;
    central.localOffset = kEscaped;
  }
  file += centralHeader(central);
  const std::uint64_t directorySize = file.size() - directoryAt;
  if (!a.zip64) {
    return file +
           endRecord({a.thisDisk, 1, static_cast<std::uint32_t>(directorySize),
                      static_cast<std::uint32_t>(directoryAt - origin), a.comment}) +
           a.trailing;
  }
  const std::uint64_t recordAt = file.size();
  file += "PK\6\6"s + le(44 + a.extensible.size(), 8) + le(45, 2) + le(45, 2) + le(a.thisDisk, 4) +
          le(a.thisDisk, 4) + le(1, 8) + le(1, 8) + le(directorySize, 8) +
          le(directoryAt - origin, 8) + a.extensible;
  file += "PK\6\7"s + le(a.thisDisk, 4) + le(recordAt - origin, 8) + le(a.thisDisk + 1, 4);
  return file + endRecord({0xFFFF, 0xFFFF, kEscaped, kEscaped, a.comment}) + a.trailing;
}

// A tar header of a member of size bytes; its checksum is right unless
// spoilt.
std::string tarHeader(std::uint64_t size, bool spoilt = false) {
  std::string block(512, '\0');
  block.replace(0, 9, "inner.zip");
  block.replace(100, 7, "0000644");
  char octal[16];
  std::snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(size));
  block.replace(124, 11, octal);
  block.replace(148, 8, "        ");
  block.replace(156, 1, "0");
  block.replace(257, 8, "ustar\0"s + "00");
  unsigned sum = 0;
  for (const char c : block)
    sum += static_cast<unsigned char>(c);
  std::snprintf(octal, sizeof octal, "%06o", sum + (spoilt ? 1 : 0));
  block.replace(148, 7, std::string(octal) + '\0');
  return block;
}

std::string describe(const std::optional<Confirmation>& found) {
  if (!found) return "nothing";
  return std::string(factsOf(found->kind).word) + " at " + std::to_string(found->offset) + " by " +
         std::string(found->basis);
}

constexpr std::nullopt_t kNothing = std::nullopt;
std::optional<Confirmation> found(ArchiveKind kind, std::uint64_t offset, std::string_view basis) {
  return Confirmation{kind, offset, basis};
}
constexpr std::string_view kLocal = "local header";
constexpr std::string_view kByEnd = "end of central directory";
constexpr std::string_view kLastPart = "end of central directory, last part";
constexpr std::string_view kAfter = "end of central directory, bytes after it";
constexpr std::string_view kLastPartAfter = "end of central directory, last part, bytes after it";
constexpr auto kZip1 = ArchiveKind::Zip1;
constexpr auto kZip2 = ArchiveKind::Zip2;

const std::string kPlain = zipFile({});
const std::size_t kPlainEnd = kPlain.size() - 22;  // its end record
const std::string kZip64 = zipFile({.zip64 = true});
const std::string kLongestComment(0xFFFF, 'c');
// kPlain as the one member of a tar archive: its header, the member padded
// to a block, the two blocks of zeros that end the archive.
const std::string kInTar =
    tarHeader(kPlain.size()) + kPlain + std::string(1024 + 512 - kPlain.size() % 512, '\0');

struct Row {
  const char* name;
  std::string file;
  std::optional<Confirmation> atStart;
  std::optional<Confirmation> byEnd;
};

const Row kRows[] = {
    // The first entry's version needed gives the kind, and only an
    // archiver's version and method confirm.
    {"version 10", zipFile({.version = 10}), found(kZip1, 0, kLocal), found(kZip1, 0, kByEnd)},
    {"version 20", kPlain, found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    {"version 45", zipFile({.version = 45}), found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    {"version 63", zipFile({.version = 63}), found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    {"version 64", zipFile({.version = 64}), kNothing, kNothing},
    {"method 99", zipFile({.method = 99}), found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    // An unknown method: only where the local and central headers agree
    // on it, which the start alone does not show.
    {"method 7", zipFile({.method = 7}), kNothing, found(kZip2, 0, kByEnd)},
    {"method 200", zipFile({.method = 200}), kNothing, found(kZip2, 0, kByEnd)},
    {"method 200 in the local header, 8 in the central",
     zipFile({.method = 200, .centralMethod = 8}), kNothing, kNothing},
    {"method 8 in the local header, 200 in the central",
     zipFile({.method = 8, .centralMethod = 200}), found(kZip2, 0, kLocal), kNothing},
    {"method 200, the local header's version apart", with(zipFile({.method = 200}), 4, le(10, 1)),
     kNothing, kNothing},
    {"method 200, the local header's name apart", with(zipFile({.method = 200}), 26, le(0, 2)),
     kNothing, kNothing},
    {"method 200 in a last part", with(zipFile({.method = 200, .thisDisk = 3}), 0, "X"), kNothing,
     kNothing},
    // A local header at the start: its name and data must fit in the file,
    // and after the data comes a header of the format, not the file's end.
    {"local header and data", localHeader({}) + "xyz", kNothing, kNothing},
    {"local header, then another", localHeader({}) + "xyz" + localHeader({}) + "xyz",
     found(kZip2, 0, kLocal), kNothing},
    {"local header, then the archive extra data record",
     localHeader({}) + "xyz" + "PK\6\x08" + le(0, 4), found(kZip2, 0, kLocal), kNothing},
    {"local header, then text", localHeader({}) + "xyz" + "Please read", kNothing, kNothing},
    {"local header, a central header cut", localHeader({}) + "xyz" + "PK\1", kNothing, kNothing},
    {"all-zero local header", "PK\3\4" + std::string(26, '\0'), kNothing, kNothing},
    {"all-zero local header, zeros after", "PK\3\4" + std::string(96, '\0'), kNothing, kNothing},
    {"streamed entry, sizes after the data", zipFile({.streamed = true}), found(kZip2, 0, kLocal),
     found(kZip2, 0, kByEnd)},
    {"local header cut in its name", localHeader({}).substr(0, 30), kNothing, kNothing},
    {"local header cut in its fixed part", localHeader({}).substr(0, 29), kNothing, kNothing},
    {"data past the file", localHeader({}) + "xy", kNothing, kNothing},
    {"data past the file, sizes after it", localHeader({.flags = 8, .compressed = 99}), kNothing,
     kNothing},
    {"ZIP64 sizes, no ZIP64 field", localHeader({.compressed = kEscaped}), kNothing, kNothing},
    {"ZIP64 sizes in the ZIP64 field",
     localHeader({.compressed = kEscaped, .extra = localZip64Field(3)}) + "xyz" + centralHeader({}),
     found(kZip2, 0, kLocal), kNothing},
    {"ZIP64 data past the file",
     localHeader({.compressed = kEscaped, .extra = localZip64Field(5000)}) + "xyz" +
         centralHeader({}),
     kNothing, kNothing},
    {"text after PK34", "PK\3\4 marks a local header, and this line is text.", kNothing, kNothing},
    {"Please read", "Please read this file first.\n", kNothing, kNothing},
    {"empty file", "", kNothing, kNothing},
    // Markers of a split or spanned archive before its first local header;
    // the offsets count the marker, found from the end as bytes in front.
    {"split marker", zipFile({.front = "PK\7\x08", .adjusted = true}),
     found(kZip2, 0, "split marker"), found(kZip2, 4, kByEnd)},
    {"spanned marker", zipFile({.front = "PK00", .adjusted = true, .version = 10}),
     found(kZip1, 0, "spanned marker"), found(kZip1, 4, kByEnd)},
    {"spanned marker, its entry alone", "PK00" + localHeader({.version = 10}) + "xyz", kNothing,
     kNothing},
    {"split marker, data on in the next part", "PK\7\x08" + localHeader({.compressed = 5000}),
     found(kZip2, 0, "split marker"), kNothing},
    {"split marker, the part ending with the data", "PK\7\x08" + localHeader({}) + "xyz",
     found(kZip2, 0, "split marker"), kNothing},
    {"split marker, text after the data", "PK\7\x08" + localHeader({}) + "xyz" + "Please read",
     kNothing, kNothing},
    {"spanned marker, data past the file", "PK00" + localHeader({.compressed = 5000}), kNothing,
     kNothing},
    {"split marker then text", "PK\7\x08Please read", kNothing, kNothing},
    // An archive of no entries.
    {"empty archive", endRecord({.entries = 0}), found(kZip1, 0, "empty archive"), kNothing},
    {"empty archive with a comment", endRecord({.entries = 0, .comment = "hi"}),
     found(kZip1, 0, "empty archive"), kNothing},
    {"empty archive, a byte after", endRecord({.entries = 0}) + "x", kNothing, kNothing},
    {"end record of one entry at the start", endRecord({}), kNothing, kNothing},
    // An end record of no entries behind other bytes holds no archive of
    // them.
    {"empty archive, 8 bytes in front", "12345678" + endRecord({.entries = 0}), kNothing, kNothing},
    {"empty archive, adjusted", "12345678" + endRecord({.entries = 0, .directoryOffset = 8}),
     kNothing, kNothing},
    // Bytes in front, as offsets from the archive's start or adjusted to
    // the file's: the first entry's local header is the archive's start.
    {"8 bytes in front", zipFile({.front = "12345678"}), kNothing, found(kZip2, 8, kByEnd)},
    {"adjusted self-extractor", zipFile({.front = "MZ" + std::string(98, 's'), .adjusted = true}),
     kNothing, found(kZip2, 100, kByEnd)},
    // The end record within the last 65,557 bytes, its comment within the
    // file, bytes after it or none; it must point within the file.
    {"trailing byte", zipFile({.trailing = "x"}), found(kZip2, 0, kLocal), found(kZip2, 0, kAfter)},
    {"padded with Ctrl-Z to a block of 128",
     zipFile({.trailing = std::string(128 - kPlain.size() % 128, '\x1A')}), found(kZip2, 0, kLocal),
     found(kZip2, 0, kAfter)},
    {"self-extractor, zeros after",
     zipFile({.front = "MZ" + std::string(98, 's'),
              .adjusted = true,
              .trailing = std::string(4096, '\0')}),
     kNothing, found(kZip2, 100, kAfter)},
    {"8 bytes in front, a signature after",
     zipFile({.front = "12345678", .trailing = "\x30\x82\x01\x00 signed"}), kNothing,
     found(kZip2, 8, kAfter)},
    {"ZIP64, bytes after", zipFile({.zip64 = true, .trailing = std::string(100, '\0')}),
     found(kZip2, 0, kLocal), found(kZip2, 0, kAfter)},
    {"comment and bytes after it filling the search",
     zipFile({.comment = std::string(0xFFFF - 100, 'c'), .trailing = std::string(100, '\0')}),
     found(kZip2, 0, kLocal), found(kZip2, 0, kAfter)},
    {"longest comment and a byte after it", zipFile({.comment = kLongestComment, .trailing = "x"}),
     found(kZip2, 0, kLocal), kNothing},
    {"comment running past the file's end", with(kPlain, kPlainEnd + 20, le(1, 2)),
     found(kZip2, 0, kLocal), kNothing},
    {"false end records of no entries after it",
     zipFile({.trailing =
                  [] {
                    std::string records;
                    for (int i = 0; i < 10; ++i)
                      records += endRecord({.entries = 0});
                    return records;
                  }()}),
     found(kZip2, 0, kLocal), found(kZip2, 0, kAfter)},
    // A ZIP archive inside a tar archive is its member: bytes before it,
    // the tar's end blocks after it.
    {"member of a tar", kInTar, kNothing, kNothing},
    {"behind a spoilt tar header, zeros after",
     tarHeader(kPlain.size(), true) + kPlain + std::string(1024, '\0'), kNothing,
     found(kZip2, 512, kAfter)},
    {"behind a tar header, nothing after", tarHeader(kPlain.size()) + kPlain, kNothing,
     found(kZip2, 512, kByEnd)},
    {"comment", zipFile({.comment = "hello"}), found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    {"longest comment", zipFile({.comment = kLongestComment}), found(kZip2, 0, kLocal),
     found(kZip2, 0, kByEnd)},
    {"directory offset past the file", with(kPlain, kPlainEnd + 16, le(5000, 4)),
     found(kZip2, 0, kLocal), kNothing},
    {"directory larger than the file", with(kPlain, kPlainEnd + 12, le(5000, 4)),
     found(kZip2, 0, kLocal), kNothing},
    {"directory smaller than its header", with(kPlain, kPlainEnd + 12, le(45, 4)),
     found(kZip2, 0, kLocal), kNothing},
    {"central header's name past its directory", with(kPlain, 34 + 28, le(2, 2)),
     found(kZip2, 0, kLocal), kNothing},
    {"first entry's data running into the directory", with(kPlain, 18, le(40, 4)), kNothing,
     kNothing},
    {"no local header where the central header says", with(kPlain, 0, "X"), kNothing, kNothing},
    {"central header's version 64", with(kPlain, 34 + 6, le(64, 1)), found(kZip2, 0, kLocal),
     kNothing},
    // A fake end record in the comment, ending the file too but pointing
    // at no central header, gives way to the real one before it.
    {"fake end record in the comment",
     zipFile({.comment = "a fake: " + endRecord({.directorySize = 46})}), found(kZip2, 0, kLocal),
     found(kZip2, 0, kByEnd)},
    // ZIP64: the end record's fields from the ZIP64 end record, the entry's
    // offset from its extra field.
    {"ZIP64", kZip64, found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    {"ZIP64, 8 bytes in front", zipFile({.front = "12345678", .zip64 = true}), kNothing,
     found(kZip2, 8, kByEnd)},
    {"ZIP64, adjusted", zipFile({.front = "12345678", .adjusted = true, .zip64 = true}), kNothing,
     found(kZip2, 8, kByEnd)},
    {"ZIP64 record with extensible data", zipFile({.zip64 = true, .extensible = "more"}),
     found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    {"ZIP64, longest comment", zipFile({.zip64 = true, .comment = kLongestComment}),
     found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    {"ZIP64 locator pointing a byte past its record",
     with(kZip64, kZip64.size() - 22 - 20 + 8, le(kZip64.size() - 22 - 20 - 56 + 1, 8)),
     found(kZip2, 0, kLocal), kNothing},
    {"ZIP64 record missing", with(kZip64, kZip64.size() - 22 - 20 - 56, "X"),
     found(kZip2, 0, kLocal), kNothing},
    // The last part of a split set: its first entry in an earlier part,
    // the central header gives the kind; in this part, its local header.
    {"last part", with(zipFile({.thisDisk = 3}), 0, "X"), kNothing, found(kZip2, 0, kLastPart)},
    {"last part, version 10", with(zipFile({.version = 10, .thisDisk = 3}), 0, "X"), kNothing,
     found(kZip1, 0, kLastPart)},
    {"last part, ZIP64", with(zipFile({.thisDisk = 3, .zip64 = true}), 0, "X"), kNothing,
     found(kZip2, 0, kLastPart)},
    {"last part, bytes after it",
     with(zipFile({.thisDisk = 3, .trailing = std::string(100, '\x1A')}), 0, "X"), kNothing,
     found(kZip2, 0, kLastPartAfter)},
    {"last part, the directory alone",
     centralHeader({}) + endRecord({.thisDisk = 1, .directorySize = 47}), kNothing, kNothing},
    {"last part holding the first entry", zipFile({.thisDisk = 3, .entryDisk = 3}),
     found(kZip2, 0, kLocal), found(kZip2, 0, kByEnd)},
    {"last part without the first entry's header",
     with(zipFile({.thisDisk = 3, .entryDisk = 3}), 0, "X"), kNothing, kNothing},
    {"first entry in a later part", with(zipFile({.thisDisk = 3, .entryDisk = 4}), 0, "X"),
     kNothing, kNothing},
    {"directory in another part", with(zipFile({.thisDisk = 3}), kPlainEnd + 6, le(2, 2)),
     found(kZip2, 0, kLocal), kNothing},
    {"entry in another part of a single file", zipFile({.entryDisk = 1}), found(kZip2, 0, kLocal),
     kNothing},
};

TEST(ZipHeaders, ConfirmationTable) {
  for (const Row& row : kRows) {
    testing::RecordingBytes atStart(row.file, testing::RecordingBytes::Spans::OneAtATime);
    EXPECT_EQ(describe(confirmZipAtStart(atStart)), describe(row.atStart))
        << row.name << ": at start";
    testing::RecordingBytes byEnd(row.file, testing::RecordingBytes::Spans::OneAtATime);
    EXPECT_EQ(describe(confirmZipByEnd(byEnd)), describe(row.byEnd)) << row.name << ": by end";
  }
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

std::string littleEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

TEST(ZipHeaders, ChecksABoundedNumberOfEndRecords) {
  // A central header whose extra field is of the greatest size (its local
  // offset escaped, so that the field is read), and a hundred end records,
  // each ending the file (its comment the records after it), each naming
  // that directory: each record checked reads the 64 KiB field again.
  std::string file(1000, 'x');
  std::string central = "PK\x01\x02" + std::string(24, '\0');
  central += littleEndian(0, 2) + littleEndian(0xFFFF, 2) + std::string(10, '\0');
  central += littleEndian(0xFFFFFFFF, 4);  // the local header's offset, in the extra field
  central += std::string(0xFFFF, 'e');
  file += central;
  constexpr int kRecords = 100;
  for (int i = 0; i < kRecords; ++i) {
    file += "PK\x05\x06" + littleEndian(0, 4) + littleEndian(1, 2) + littleEndian(1, 2);
    file += littleEndian(central.size() + 22 * i, 4) + littleEndian(1000, 4);
    file += littleEndian(22 * (kRecords - 1 - i), 2);
  }
  testing::RecordingBytes bytes(file);
  EXPECT_FALSE(confirmZipByEnd(bytes));
  EXPECT_LE(bytes.bytesRead, 512u * 1024) << "each record read its directory again";
}

}  // namespace
}  // namespace vorka

namespace vorka {
namespace {

// The first local header of two ZIP fixtures, decoded, against what
// Python's zipfile lists of their entry: name, method, sizes (escaped in
// the local header of the piped one, written by zip from standard input
// as ZIP64), CRC-32, 2001-02-03 04:05:06 packed as DOS packs it, and
// the version needed to extract.
TEST(ZipHeaders, LocalHeaderDecoderAgreesWithZipfile) {
  const struct {
    const char* file;
    std::string name;
    std::uint8_t version;
    std::uint32_t compressed;
    std::uint32_t uncompressed;
  } rows[] = {
      {"zip-deflated.zip", "words.txt", 20, 157, 1871},
      {"zip-piped.zip", "-", 45, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    std::FILE* in = std::fopen((std::string(VORKA_DEEP_FIXTURES) + "/" + row.file).c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string file(4096, '\0');
    file.resize(std::fread(file.data(), 1, file.size(), in));
    std::fclose(in);
    MemoryBytes bytes(testing::spanOf(file));
    const std::optional<ZipLocalHeader> header = decodeZipLocalHeader(bytes, 0, file.size());
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->versionNeeded, row.version);
    EXPECT_EQ(header->method, 8);
    EXPECT_EQ(header->crc, 0x7a797077u);
    EXPECT_EQ(header->compressed, row.compressed);
    EXPECT_EQ(header->uncompressed, row.uncompressed);
    EXPECT_EQ(header->date, ((2001 - 1980) << 9) | (2 << 5) | 3);
    EXPECT_EQ(header->time, (4 << 11) | (5 << 5) | (6 / 2));
    EXPECT_EQ(header->nameAt, 30u);
    EXPECT_EQ(file.substr(header->nameAt, header->nameLength), row.name);
    EXPECT_EQ(header->dataAt, 30u + header->nameLength + header->extraLength);
    EXPECT_FALSE(header->sizesAfterData());
    // Its name and extra field must end by the limit.
    EXPECT_FALSE(decodeZipLocalHeader(bytes, 0, header->dataAt - 1).has_value());
  }
}

}  // namespace
}  // namespace vorka
