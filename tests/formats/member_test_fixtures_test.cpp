// The test of every member, on archives made by the real archivers
// (fixtures/test/README.md says how each was made and which tester read
// it): each archive's answer, and the member that makes it, are those
// fixtures/test/expected.tsv records, which agree with the archivers' own
// testers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/archive_kind.h"
#include "formats/confirm_archive.h"
#include "formats/file_bytes.h"
#include "formats/member_test.h"
#include "formats/member_walk.h"
#include "tab_fields.h"

namespace vorka {
namespace {

const std::filesystem::path kFixtures = VORKA_FIXTURES_ROOT;

using testing::fieldsOf;

// A name's bytes as the table writes them: printable ASCII as itself, a
// backslash doubled, any other byte as \xHH.
std::string escaped(std::string_view name) {
  std::string text;
  for (const char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      text += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

std::string faultText(const MemberFault& fault) {
  return "member " + std::to_string(fault.index) + " " + escaped(fault.name) + ": " + fault.what;
}

// Tests each member as the walk gives it, reading its data through a file
// of its own, as the examination does.
class TestingSink final : public MemberSink {
 public:
  explicit TestingSink(ArchiveKind kind, std::span<const std::uint8_t> contents)
      : kind_(kind), data_(contents) {}
  void member(const Member& member) override {
    archive.add(member, testMember(kind_, member, data_));
  }
  ArchiveTest archive;

 private:
  ArchiveKind kind_;
  MemoryBytes data_;
};

TEST(MemberTestFixtures, EachArchiveTestsAsItsArchiverTestsIt) {
  std::ifstream table(kFixtures / "test" / "expected.tsv");
  ASSERT_TRUE(table.is_open());
  std::string line;
  std::getline(table, line);
  ASSERT_EQ(line, "file\ttest\tfault");
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> row = fieldsOf(line);
    ASSERT_EQ(row.size(), 3U) << "not a row of 3 fields: " << line;
    SCOPED_TRACE(row[0]);
    std::ifstream in(kFixtures / row[0], std::ios::binary);
    ASSERT_TRUE(in.is_open()) << "no fixture " << row[0];
    const std::vector<std::uint8_t> contents((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
    MemoryBytes bytes(contents);
    const Confirmation found = confirmArchive(bytes);
    ASSERT_NE(found.kind, ArchiveKind::Unknown) << "the examination confirms no archive";
    TestingSink sink(found.kind, contents);
    sink.archive.walked(walkMembers(found.kind, bytes, found.offset, sink));
    const ArchiveTest& test = sink.archive;
    EXPECT_EQ(testWord(test.answer()), row[1]);
    std::string fault = "-";
    if (test.damaged()) {
      fault = faultText(*test.damaged());
    } else if (!test.walkDamage().empty()) {
      fault = test.walkDamage();
    } else if (test.untested()) {
      fault = faultText(*test.untested());
    }
    EXPECT_EQ(fault, row[2]);
  }
}

}  // namespace
}  // namespace vorka
