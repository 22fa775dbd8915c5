// The confirming examination on files made by the real archivers
// (fixtures/deep/README.md): each file gives the kind, the offset and the
// basis that fixtures/deep/expected.tsv records for it, as the archivers'
// testers and make-fixtures.sh found them.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/archive_kind.h"
#include "formats/confirm_archive.h"
#include "formats/file_bytes.h"
#include "tab_fields.h"

namespace vorka {
namespace {

const std::filesystem::path kFixtures = VORKA_DEEP_FIXTURES;

// The files of the directory that are not fixtures.
const std::set<std::string> kNotFixtures = {"expected.tsv", "make-fixtures.sh",
                                            "make-other-fixtures.sh", "README.md"};

struct ExpectedRow {
  std::string file;
  std::string kind;
  std::uint64_t offset = 0;
  std::string basis;
};

using testing::fieldsOf;

// Whether text is a decimal number, all of it, that fits number; number
// is set when it is.
bool readNumber(std::string_view text, std::uint64_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

// The rows of expected.tsv after its header line. A line that is not four
// fields with a number third is a failure of the calling test, and no row.
std::vector<ExpectedRow> expectedRows() {
  std::ifstream table(kFixtures / "expected.tsv");
  EXPECT_TRUE(table.is_open()) << "no expected.tsv in " << kFixtures;
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, "file\tkind\toffset\tbasis") << "the header line of expected.tsv";
  std::vector<ExpectedRow> rows;
  while (std::getline(table, line)) {
    const std::vector<std::string> fields = fieldsOf(line);
    ExpectedRow row;
    if (fields.size() != 4 || !readNumber(fields[2], row.offset)) {
      ADD_FAILURE() << "expected.tsv: not a row: " << line;
      continue;
    }
    row.file = fields[0];
    row.kind = fields[1];
    row.basis = fields[3];
    rows.push_back(row);
  }
  EXPECT_FALSE(rows.empty()) << "expected.tsv has no rows";
  return rows;
}

// The whole of a file's bytes.
std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(DeepFixtures, EachFileConfirmsAsRecorded) {
  for (const ExpectedRow& row : expectedRows()) {
    SCOPED_TRACE(row.file);
    const std::string contents = contentsOf(kFixtures / row.file);
    MemoryBytes bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    const Confirmation found = confirmArchive(bytes);
    EXPECT_EQ(factsOf(found.kind).word, row.kind);
    EXPECT_EQ(found.offset, row.offset);
    EXPECT_EQ(found.basis, row.basis);
  }
}

// A fixture added to the directory without its row would be tested by
// nothing.
TEST(DeepFixtures, EveryFileHasARow) {
  std::set<std::string> recorded;
  for (const ExpectedRow& row : expectedRows()) {
    EXPECT_TRUE(recorded.insert(row.file).second) << row.file << " has two rows";
  }
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    const std::string name = entry.path().filename().string();
    if (kNotFixtures.contains(name)) continue;
    EXPECT_TRUE(recorded.contains(name)) << name << " has no row in expected.tsv";
  }
}

// The checks of the other formats apart: each confirms the fixtures of its
// own kind, and no other check of the table confirms them, nor a fixture
// of vorka's own kinds or of none: an overlap would let the table's order
// decide what a file is.
// The rows of fixtures/other/expected.tsv (file, format word or - for a
// near miss), as rows of the confirming examination's table, their files
// by their paths from this folder.
std::vector<ExpectedRow> otherFormatRows() {
  std::ifstream table(kFixtures / ".." / "other" / "expected.tsv");
  EXPECT_TRUE(table.is_open()) << "no other/expected.tsv";
  std::string line;
  std::getline(table, line);
  std::vector<ExpectedRow> rows;
  while (std::getline(table, line)) {
    const std::vector<std::string> fields = fieldsOf(line);
    if (fields.size() != 2) continue;
    rows.push_back({"../other/" + fields[0], fields[1] == "-" ? "unknown" : fields[1], 0, ""});
  }
  return rows;
}

TEST(OtherFormatChecks, EachConfirmsItsOwnFixturesAndNoOther) {
  std::set<ArchiveKind> confirmedOnce;
  std::vector<ExpectedRow> rows = expectedRows();
  for (ExpectedRow& row : otherFormatRows())
    rows.push_back(std::move(row));
  for (const ExpectedRow& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string contents = contentsOf(kFixtures / row.file);
    for (const ArchiveKindFacts& facts : kArchiveKindTable) {
      if (facts.check == nullptr) continue;
      MemoryBytes bytes(
          std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
      const bool own = facts.word == row.kind;
      EXPECT_EQ(facts.check(bytes), own) << facts.word;
      if (own) confirmedOnce.insert(facts.kind);
    }
  }
  // Every check has a fixture, but for the formats whose files no reader
  // in Debian accepts as built here (fixtures/deep/README.md).
  for (const ArchiveKindFacts& facts : kArchiveKindTable) {
    if (facts.check == nullptr || facts.kind == ArchiveKind::Ace || facts.kind == ArchiveKind::Ha) {
      continue;
    }
    EXPECT_TRUE(confirmedOnce.contains(facts.kind)) << facts.word << " has no fixture";
  }
}

// Each check on every cut of its own fixtures: none shorter than the
// bytes the check must find whole confirms, as the formats lay them out
// (the first header, its data, the header after it); the whole file does.
TEST(OtherFormatChecks, ACutFileConfirmsOnlyWithWhatItChecksWhole) {
  struct Row {
    const char* file;
    std::size_t shortest;  // the shortest cut that confirms
  };
  const Row rows[] = {
      {"other-7z.7z", 277},            // the next header ends the file
      {"other-tar-ustar.tar", 2560},   // the header, 1,871 bytes in 4 blocks
      {"other-tar-pax.tar", 1024},     // the pax header, its one block
      {"other-cpio-newc.cpio", 1991},  // 110, the name to 120, the data
      {"other-cpio-odc.cpio", 1957},   // 76, the name of 10, the data
      {"other-cpio-bin.cpio", 1907},   // 26, the name of 10, the data
      {"other-ar.a", 1939},            // the magic, 60, the data
      {"other-iso9660.iso", 51200},    // the volume's 25 blocks
      {"other-cab.cab", 1949},         // the cabinet's size
      {"other-wim.wim", 1362},         // the XML data end the file
      {"other-zpaq.zpaq", 65},         // the block's header, the segment's start
      {"other-macbinary.bin", 2048},   // 128, the data fork in 128-byte blocks
      {"other-rar.rar", 67},           // 7, 13, the file header of 41, its data
      {"other-rar5.rar", 50},          // 8, 8, the file header of 28, its data
      {"other-zoo.zoo", 103},          // 42, the entry of 51, its data, a tag
      {"other-stuffit.sit", 140},      // the archive's length
      {"other-lzx.lzx", 56},           // 10, 31, the name, the data
      {"other-dms.dms", 11340},        // 56, the track header of 20, its data
      {"other-lbr.lbr", 256},          // the directory's sector, the member's
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string contents = contentsOf(kFixtures / row.file);
    const auto whole =
        std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    FormatCheck check = nullptr;
    for (const ExpectedRow& expected : expectedRows()) {
      if (expected.file == row.file) check = kindOfWord(expected.kind)->check;
    }
    ASSERT_NE(check, nullptr);
    std::size_t shortest = 0;
    for (; shortest <= whole.size(); ++shortest) {
      MemoryBytes bytes(whole.first(shortest));
      if (check(bytes)) break;
    }
    EXPECT_EQ(shortest, row.shortest);
  }
}

}  // namespace
}  // namespace vorka
