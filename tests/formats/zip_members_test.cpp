// The ZIP member walk on crafted archives: what it gives of an entry, each
// way a directory or a local header breaks the walk and the phrase it
// leaves, ZIP64 and split sets, and the hostile directories whose cost
// must stay linear in the file.
#include "formats/zip_members.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "header_bytes.h"

namespace vorka {
namespace {

using namespace std::string_literals;
using testing::RecordingBytes;

std::string le(std::uint64_t value, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

struct Entry {
  std::string name = "a.txt";
  std::string data = "xyz";
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint8_t host = 3;
  std::string centralExtra{};
  std::uint32_t crc = 0x11223344;
};

// Where the parts of a built archive lie.
struct Built {
  std::string file;
  std::vector<std::size_t> localAt;
  std::vector<std::size_t> centralAt;
  std::size_t endAt = 0;
};

// Local headers and data, the central directory, the end record stating
// entries (the entries' count unless given).
Built build(const std::vector<Entry>& entries, int statedEntries = -1) {
  Built built;
  for (const Entry& e : entries) {
    built.localAt.push_back(built.file.size());
    built.file += "PK\3\4"s + le(20, 2) + le(e.flags, 2) + le(e.method, 2) + le(0x6000, 2) +
                  le(0x5A21, 2) + le(e.crc, 4) + le(e.data.size(), 4) + le(e.data.size(), 4) +
                  le(e.name.size(), 2) + le(0, 2) + e.name + e.data;
  }
  const std::size_t directoryAt = built.file.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    built.centralAt.push_back(built.file.size());
    built.file += "PK\1\2"s + le(20, 1) + le(e.host, 1) + le(20, 2) + le(e.flags, 2) +
                  le(e.method, 2) + le(0x6000, 2) + le(0x5A21, 2) + le(e.crc, 4) +
                  le(e.data.size(), 4) + le(e.data.size(), 4) + le(e.name.size(), 2) +
                  le(e.centralExtra.size(), 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                  le(built.localAt[i], 4) + e.name + e.centralExtra;
  }
  const std::size_t count = statedEntries < 0 ? entries.size() : statedEntries;
  built.endAt = built.file.size();
  built.file += "PK\5\6"s + le(0, 4) + le(count, 2) + le(count, 2) +
                le(built.file.size() - directoryAt, 4) + le(directoryAt, 4) + le(0, 2);
  return built;
}

// Each member as "name method size host coding", the walk's damage last.
struct Listing final : MemberSink {
  void member(const Member& m) override {
    lines.push_back(
        std::string(m.name.begin(), m.name.end()) + " " +
        (m.method.empty() ? "method-" + std::to_string(m.methodNumber) : std::string(m.method)) +
        " " + std::to_string(m.size) + " " + std::string(m.host) + " " +
        std::to_string(static_cast<int>(m.coding)) + (m.directory ? " dir" : "") +
        (m.encrypted ? " encrypted" : "") + " @" + std::to_string(m.dataAt));
  }
  std::vector<std::string> lines;
};

std::vector<std::string> walked(const std::string& file, bool* part = nullptr) {
  RecordingBytes bytes(file, RecordingBytes::Spans::OneAtATime);
  Listing listing;
  const MemberWalk walk = walkZipMembers(bytes, 0, listing);
  EXPECT_EQ(walk.members, listing.lines.size());
  if (part) *part = walk.part;
  listing.lines.push_back(walk.damage.empty() ? "whole" : walk.damage);
  return listing.lines;
}

const std::vector<Entry> kTwo = {{}, {.name = "dir/", .data = "", .host = 0}};

// The Info-ZIP Unicode path field for name, whose header's name is stored.
std::string unicodePath(const std::string& stored, const std::string& name) {
  const std::string field = "\x01"s + le(testing::referenceCrc32(stored), 4) + name;
  return le(0x7075, 2) + le(field.size(), 2) + field;
}

TEST(ZipMembers, GivesEachEntryAsItsCentralHeaderStatesIt) {
  const struct {
    const char* row;
    std::vector<Entry> entries;
    std::vector<std::string> expected;
  } rows[] = {
      {"two entries", kTwo, {"a.txt stored 3 unix 2 @35", "dir/ stored 0 dos 0 dir @72", "whole"}},
      {"methods by their words, an unknown by its number",
       {{.method = 8}, {.name = "b", .method = 7}, {.name = "c", .method = 11, .flags = 1}},
       {"a.txt deflated 3 unix 2 @35", "b tokenized 3 unix 2 @69",
        "c method-11 3 unix 2 encrypted @103", "whole"}},
      {"the UTF-8 flag",
       {{.name = "\xC3\xA9", .flags = 0x0800, .host = 0}},
       {"\xC3\xA9 stored 3 dos 1 @32", "whole"}},
      {"a Unicode path whose CRC is of the name",
       {{.name = "\x82", .host = 0, .centralExtra = unicodePath("\x82", "\xC3\xA9")}},
       {"\xC3\xA9 stored 3 dos 1 @31", "whole"}},
      {"a Unicode path of another name is left",
       {{.name = "\x82", .host = 0, .centralExtra = unicodePath("x", "\xC3\xA9")}},
       {"\x82 stored 3 dos 0 @31", "whole"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(walked(build(row.entries).file), row.expected) << row.row;
  }
}

TEST(ZipMembers, StopsWhereTheChainBreaks) {
  const Built two = build(kTwo);
  // Bytes written over two.file at a place of it.
  const auto spoilt = [&](std::size_t at, const std::string& bytes) {
    std::string file = two.file;
    file.replace(at, bytes.size(), bytes);
    return file;
  };
  const std::size_t second = two.centralAt[1];
  const struct {
    const char* row;
    std::string file;
    std::string damage;
    std::size_t given;
  } rows[] = {
      {"no end record", two.file.substr(0, two.endAt), "member 0: no central directory", 0},
      {"a central signature spoilt", spoilt(second, "PK\1\3"), "member 1: no central header", 1},
      {"a name running past the directory", spoilt(second + 28, le(200, 2)),
       "member 1: no central header", 1},
      {"a local offset past the directory", spoilt(second + 42, le(500, 4)),
       "member 1: local header past the directory", 1},
      {"a local offset at no local header", spoilt(second + 42, le(1, 4)),
       "member 1: no local header", 1},
      {"a local name that differs", spoilt(two.localAt[0] + 30, "b"),
       "member 0: local header disagrees", 0},
      {"a local CRC that differs", spoilt(two.localAt[0] + 14, "\x45"),
       "member 0: local header disagrees", 0},
      {"a local method that differs", spoilt(two.localAt[1] + 8, "\x08"),
       "member 1: local header disagrees", 1},
      {"data running into the directory",
       spoilt(two.centralAt[0] + 20, le(50, 4)).replace(18, 4, le(50, 4)),
       "member 0: data past the directory", 0},
      {"data past the end of the file",
       spoilt(two.centralAt[0] + 20, le(1000, 4)).replace(18, 4, le(1000, 4)),
       "member 0: data past the end of the file", 0},
      {"an end record of more entries than the directory holds", build(kTwo, 3).file,
       "member 2: no central header", 2},
      {"an end record of fewer", build(kTwo, 1).file, "member 1: entry count", 1},
  };
  for (const auto& row : rows) {
    const auto lines = walked(row.file);
    EXPECT_EQ(lines.back(), row.damage) << row.row;
    EXPECT_EQ(lines.size() - 1, row.given) << row.row;
  }
}

TEST(ZipMembers, ListsTheEntriesOfOtherPartsAsAPart) {
  // The last part of a split set: the end record's disk 1, the first
  // entry's local header in part 0, the second's here.
  Built built = build(kTwo);
  std::string file = built.file;
  file.replace(built.endAt + 4, 4, le(1, 2) + le(1, 2));
  file.replace(built.centralAt[1] + 34, 2, le(1, 2));
  bool part = false;
  EXPECT_EQ(walked(file, &part),
            (std::vector<std::string>{"a.txt stored 3 unix 2 @0", "dir/ stored 0 dos 0 dir @72",
                                      "whole"}));
  EXPECT_TRUE(part);
  EXPECT_EQ(walked("PK\7\x08"s + build(kTwo).file.substr(0, 73), &part),
            std::vector<std::string>{"whole"});
  EXPECT_TRUE(part);
}

TEST(ZipMembers, TakesZip64SizesAndOffset) {
  Entry entry;
  entry.centralExtra = le(1, 2) + le(24, 2) + le(3, 8) + le(3, 8) + le(0, 8);
  Built built = build({entry});
  std::string file = built.file;
  file.replace(built.centralAt[0] + 20, 8, le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4));
  file.replace(built.centralAt[0] + 42, 4, le(0xFFFFFFFF, 4));
  EXPECT_EQ(walked(file), (std::vector<std::string>{"a.txt stored 3 unix 2 @35", "whole"}));
  // The field cut short of the offset it must give.
  file.replace(built.centralAt[0] + 46 + 5 + 2, 2, le(16, 2));
  file.replace(built.centralAt[0] + 30, 2, le(20, 2));
  EXPECT_EQ(walked(file).back(), "member 0: no central header");
}

TEST(ZipMembers, AHostileDirectoryCostsReadsLinearInItsEntries) {
  // 65,535 central headers naming one local header: each entry costs a
  // read of the local header and of its name, the directory comes a
  // window at a time.
  const std::string local =
      "PK\3\4"s + le(20, 2) + le(0, 4) + le(0, 4) + le(0, 4) + le(0, 8) + le(1, 2) + le(0, 2) + "a";
  const std::string central = "PK\1\2"s + le(20, 2) + le(20, 2) + le(0, 4) + le(0, 4) + le(0, 4) +
                              le(0, 8) + le(1, 2) + le(0, 8) + le(0, 4) + le(0, 4) + "a";
  constexpr std::size_t kEntries = 0xFFFF;
  std::string file = local;
  for (std::size_t i = 0; i < kEntries; ++i)
    file += central;
  file += "PK\5\6"s + le(0, 4) + le(kEntries, 2) + le(kEntries, 2) +
          le(kEntries * central.size(), 4) + le(local.size(), 4) + le(0, 2);
  RecordingBytes bytes(file, RecordingBytes::Spans::OneAtATime);
  Listing listing;
  const MemberWalk walk = walkZipMembers(bytes, 0, listing);
  EXPECT_EQ(walk.damage, "");
  EXPECT_EQ(walk.members, kEntries);
  EXPECT_LE(bytes.reads, 2 * kEntries + 64);
  EXPECT_LE(bytes.bytesRead, 2 * file.size() + 4 * kMostBytesAtOnce);
}

}  // namespace
}  // namespace vorka
