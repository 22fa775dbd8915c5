// The member walk on files made by the real archivers
// (fixtures/members/README.md): each archive gives, member by member, what
// fixtures/members/members.tsv records of it as the archivers list it,
// and the count, the part and the damage that archives.tsv records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "formats/archive_kind.h"
#include "formats/confirm_archive.h"
#include "formats/file_bytes.h"
#include "formats/member_walk.h"
#include "tab_fields.h"

namespace vorka {
namespace {

// The tables lie in members below this directory, while the archives they name are given relative
// to the directory itself.
const std::filesystem::path kFixtures = VORKA_FIXTURES_ROOT;

using testing::fieldsOf;

// The rows of a table of fixtures/members after its header line, blank
// lines and lines of a block's title (#) left out, each of columns fields.
std::vector<std::vector<std::string>> tableRows(const std::string& name,
                                                const std::string& header) {
  // Uses EXPECT and ADD_FAILURE because the fatal ASSERT macros need a function that returns void.
  // If the table is missing, the header line reads as empty, a second failure is recorded and no
  // rows come back.
  std::ifstream table(kFixtures / "members" / name);
  EXPECT_TRUE(table.is_open()) << "no " << name;
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, header) << "the header line of " << name;
  // The width comes from the header the caller expects, not from the file.
  const std::size_t columns = fieldsOf(header).size();
  std::vector<std::vector<std::string>> rows;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = fieldsOf(line);
    // A row of another width is reported and left out, so callers can index the columns without a
    // check of their own.
    if (fields.size() != columns) {
      ADD_FAILURE() << name << ": not a row of " << columns << " fields: " << line;
      continue;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

// A name's bytes as the table writes them.
std::string escaped(std::span<const std::uint8_t> name) {
  // Doubling the backslash keeps a name that contains the text \x41 apart from an escaped byte. A
  // tab becomes \x09 and so can't split a field. The bytes a, \, 0xE9 give a\\\xE9.
  std::string text;
  for (const std::uint8_t byte : name) {
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      text += static_cast<char>(byte);
    } else {
      // Backslash, x, two digits and the closing null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

// Each member as a row of members.tsv, less the file.
class RowsOfMembers final : public MemberSink {
 public:
  void member(const Member& member) override {
    // Up to 8 hex digits and the null. The star takes the width from crcDigits, so a 16-bit CRC of
    // 0x5a with 4 digits reads 005a.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%0*x", member.crcDigits, static_cast<unsigned>(member.crc));
    std::string modified = "-";
    if (member.modified) {
      const StoredTime& t = *member.modified;
      char text[32];
      std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year},
                    unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                    unsigned{t.second});
      modified = text;
    }
    std::string flags;
    // The words come in this fixed order, joined by commas without spaces, and the table has to
    // list them likewise: encrypted,directory.
    for (const auto& [set, word] :
         {std::pair{member.encrypted, "encrypted"}, std::pair{member.directory, "directory"},
          std::pair{member.label, "label"}}) {
      if (!set) continue;
      if (!flags.empty()) flags += ',';
      flags += word;
    }
    // A member without a method name is listed by its number: 99 gives method-99.
    const std::string method = member.method.empty()
                                   ? "method-" + std::to_string(member.methodNumber)
                                   : std::string(member.method);
    // The order has to be that of the columns in members.tsv after file, since whole rows are
    // compared as lists of text.
    rows.push_back({std::to_string(member.index), escaped(member.name), std::to_string(member.size),
                    std::to_string(member.packed), method, crc, modified,
                    flags.empty() ? "-" : flags});
  }
  std::vector<std::vector<std::string>> rows;
};

TEST(MemberFixtures, EachArchiveGivesTheMembersItsArchiverLists) {
  std::map<std::string, std::vector<std::vector<std::string>>> expectedMembers;
  for (auto& row :
       tableRows("members.tsv", "file\tindex\tname\tsize\tpacked\tmethod\tcrc\tmodified\tflags")) {
    // Copied before the erase, which moves the index into the first place. What stays has the 8
    // fields that RowsOfMembers writes.
    const std::string file = row[0];
    row.erase(row.begin());
    expectedMembers[file].push_back(std::move(row));
  }
  for (const auto& row : tableRows("archives.tsv", "file\tmembers\tpart\tdamage")) {
    SCOPED_TRACE(row[0]);
    std::ifstream in(kFixtures / row[0], std::ios::binary);
    ASSERT_TRUE(in.is_open()) << "no fixture " << row[0];
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::vector<std::uint8_t> contents((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
    MemoryBytes bytes(contents);
    const Confirmation found = confirmArchive(bytes);
    ASSERT_NE(found.kind, ArchiveKind::Unknown) << "the examination confirms no archive";
    RowsOfMembers members;
    // The walk starts where the archive was confirmed, which need not be the start of the file.
    const MemberWalk walk = walkMembers(found.kind, bytes, found.offset, members);
    EXPECT_EQ(std::to_string(walk.members), row[1]);
    EXPECT_EQ(walk.part ? "yes" : "no", row[2]);
    EXPECT_EQ(walk.damage, row[3]);
    EXPECT_EQ(walk.members, members.rows.size()) << "the count and the members given differ";
    // An archive without rows in members.tsv gets an empty list here, which is right for one
    // recorded with 0 members.
    const auto& expected = expectedMembers[row[0]];
    // Runs to the longer of the two lists, so a missing member and a surplus one both fail. With 3
    // expected and 2 given, index 2 stops at the first check, before either list is read out of
    // range.
    for (std::size_t i = 0; i < std::max(expected.size(), members.rows.size()); ++i) {
      SCOPED_TRACE("member " + std::to_string(i));
      ASSERT_LT(i, members.rows.size()) << "a member the walk did not give";
      ASSERT_LT(i, expected.size()) << "a member the table does not list";
      EXPECT_EQ(members.rows[i], expected[i]);
    }
  }
  // Catches rows of members.tsv that name a file which does not exist, even where archives.tsv has
  // no row for it.
  for (const auto& [file, rows] : expectedMembers) {
    EXPECT_TRUE(std::filesystem::exists(kFixtures / file)) << "members.tsv lists " << file;
  }
}

}  // namespace
}  // namespace vorka
