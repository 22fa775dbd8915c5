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

}  // namespace
}  // namespace vorka
