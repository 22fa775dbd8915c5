// Names read from a list: separators, pieces, long names and read errors.
#include "scan/names/name_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fake_system.h"

namespace vorka {
namespace {

using testing::FakeFile;
using testing::FakeFileSystem;

struct StreamRow {
  const char* name;
  std::string bytes;
  char separator;
  std::vector<std::size_t> pieces;  // most bytes each read gives
  std::vector<std::string> names;
};

const std::string kLong(200'000, 'n');  // longer than three blocks

const StreamRow kRows[] = {
    {"lines", "a.zip\nb c\n", '\n', {}, {"a.zip", "b c"}},
    {"last line without its end", "a\nb", '\n', {}, {"a", "b"}},
    {"empty lines are empty names", "\n\na\n\n", '\n', {}, {"", "", "a", ""}},
    {"carriage return kept", "a\r\nb\r\n", '\n', {}, {"a\r", "b\r"}},
    {"empty list", "", '\n', {}, {}},
    {"NUL-separated", std::string("a\nb\0c\0", 6), '\0', {}, {"a\nb", "c"}},
    {"NUL-separated, last unended", std::string("a\0b", 3), '\0', {}, {"a", "b"}},
    {"names across reads", "abc\ndef\ng", '\n', {1, 2, 3, 1, 1}, {"abc", "def", "g"}},
    {"a name longer than the block", "x\n" + kLong + "\ny", '\n', {}, {"x", kLong, "y"}},
};

TEST(NameStream, Table) {
  for (const StreamRow& row : kRows) {
    testing::CallLog log;
    FakeFileSystem files(log);
    FakeFile list{row.bytes};
    list.pieces = row.pieces;
    files.files["list"] = list;
    const OpenAnswer opened = files.openForReading("list");
    NameStream stream(files, opened.handle, row.separator);
    std::vector<std::string> names;
    std::string name;
    while (stream.next(name))
      names.push_back(name);
    EXPECT_EQ(names, row.names) << row.name;
    EXPECT_EQ(stream.bytesTaken(), row.bytes.size()) << row.name;
    EXPECT_EQ(stream.error(), 0) << row.name;
    // The list is read in blocks, never more than a block at a time.
    for (const std::string& call : log) {
      if (call.starts_with("read ")) {
        EXPECT_EQ(call, "read 65536") << row.name;
      }
    }
  }
}

TEST(NameStream, BytesTakenCountTheNamesReadAndTheirSeparators) {
  testing::CallLog log;
  FakeFileSystem files(log);
  FakeFile list{"abc\n" + kLong + "\ng"};
  list.pieces = {2, 3};
  files.files["list"] = list;
  NameStream stream(files, files.openForReading("list").handle, '\n');
  std::vector<std::uint64_t> taken;
  std::string name;
  while (stream.next(name))
    taken.push_back(stream.bytesTaken());
  EXPECT_EQ(taken, (std::vector<std::uint64_t>{4, 5 + kLong.size(), 6 + kLong.size()}));
}

TEST(NameStream, ReadErrorEndsTheList) {
  testing::CallLog log;
  FakeFileSystem files(log);
  FakeFile list{"a\nb\n"};
  list.readError = EIO;
  files.files["list"] = list;
  NameStream stream(files, files.openForReading("list").handle, '\n');
  std::string name;
  EXPECT_FALSE(stream.next(name));
  EXPECT_EQ(stream.error(), EIO);
  EXPECT_FALSE(stream.next(name));
}

}  // namespace
}  // namespace vorka
