// The real vorka-scan binary with --members over archives that real
// archivers made: every member the table tests/fixtures/members/members.tsv
// gives (the archivers' own listings), in the order stored, with one thread
// and with eight; the archive records as --deep writes them, and records
// without --members byte for byte those of --deep; the records in the
// names' order with -j 8; and the memory of a listing of 100,000 members,
// which does not grow with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scan_process.h"
#include "support/many_member_arj.h"

namespace vorka::e2e {
namespace {

std::string fixtureBytes(const std::string& name) {
  std::ifstream in(std::string(VORKA_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A run of vorka-scan with arguments in directory.
ScanResult runIn(const std::vector<std::string>& arguments, const std::string& directory) {
  ScanOptionsForRun run;
  run.arguments = arguments;
  run.directory = directory;
  return runScanBinary(run);
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');)
    fields.push_back(field);
  return fields;
}

// The table's rows, by file: index, name, size, packed, method, crc,
// modified, flags, as the text form writes them after "member".
std::map<std::string, std::vector<std::vector<std::string>>> tableRows() {
  std::map<std::string, std::vector<std::vector<std::string>>> rows;
  const std::vector<std::string> lines = linesOf(fixtureBytes("members/members.tsv"));
  for (std::size_t at = 1; at < lines.size(); ++at) {
    if (lines[at].empty() || lines[at][0] == '#') continue;
    const std::vector<std::string> fields = fieldsOf(lines[at]);
    if (fields.size() == 9) rows[fields[0]].push_back(fields);
  }
  return rows;
}

// Every member of every archive in the table, each field as the table
// has it (names with a byte past ASCII are written decoded, and the table
// escapes them its own way: their other fields are compared), in order,
// after its archive's record, whose count is the table's.
TEST(MembersBinary, EveryMemberOfTheTableInTheOrderStored) {
  const auto rows = tableRows();
  ASSERT_FALSE(rows.empty());
  std::vector<std::string> arguments = {"--members", "--no-config"};
  for (const auto& [file, members] : rows)
    arguments.push_back(file);
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    std::vector<std::string> run = arguments;
    run.insert(run.begin(), {"-j", jobs});
    const ScanResult result = runIn(run, VORKA_FIXTURES);
    ASSERT_EQ(result.signal, 0);
    const std::vector<std::string> lines = linesOf(result.output);
    std::size_t at = 0;
    for (const auto& [file, members] : rows) {
      SCOPED_TRACE(file);
      ASSERT_LT(at, lines.size());
      const std::vector<std::string> archive = fieldsOf(lines[at++]);
      ASSERT_EQ(archive.size(), 6U) << lines[at - 1];
      EXPECT_EQ(archive[2], file);
      EXPECT_EQ(archive[3], std::to_string(members.size()));
      for (const std::vector<std::string>& expected : members) {
        ASSERT_LT(at, lines.size());
        const std::vector<std::string> got = fieldsOf(lines[at++]);
        ASSERT_EQ(got.size(), 10U) << lines[at - 1];
        EXPECT_EQ(got[0], "member");
        EXPECT_EQ(got[1], expected[1]) << "index";
        EXPECT_EQ(got[2], expected[3]) << "size of " << expected[2];
        EXPECT_EQ(got[3], expected[4]) << "packed of " << expected[2];
        EXPECT_EQ(got[4], expected[5]) << "method of " << expected[2];
        EXPECT_EQ(got[5], expected[6]) << "crc of " << expected[2];
        EXPECT_EQ(got[6], expected[7]) << "modified of " << expected[2];
        EXPECT_EQ(got[7], expected[8]) << "flags of " << expected[2];
        EXPECT_EQ(got[8], file);
        if (expected[2].find("\\x") == std::string::npos) {
          EXPECT_EQ(got[9], expected[2]);
        }
      }
    }
    EXPECT_EQ(at, lines.size());
  }
}

// Without the member records and the three fields at the end, a run with
// --members writes what --deep writes, in every form; a run without it
// writes no field of them. Over every archive that real archivers made.
TEST(MembersBinary, TheArchiveRecordsAreThoseOfDeepAndRecordsWithoutMembersUnchanged) {
  const std::string deep = VORKA_FIXTURES "/deep";
  struct Form {
    const char* option;
    const char* memberStart;
    const char* tail;  // where the three fields start, from the archive record's end
  };
  const Form forms[] = {{"--json", "{\"archive\":", ",\"members\":"}, {"--csv", "member,", ",\0"}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.option);
    const ScanResult plain = runIn({"--deep", "-r", "-j", "4", form.option, "."}, deep);
    const ScanResult listed = runIn({"--members", "-r", "-j", "4", form.option, "."}, deep);
    ASSERT_EQ(plain.status, listed.status);
    EXPECT_EQ(plain.output.find("\"members\""), std::string::npos);
    std::vector<std::string> archives;
    for (std::string line : linesOf(listed.output)) {
      if (line.rfind(form.memberStart, 0) == 0) continue;
      if (std::string(form.option) == "--json") {
        const std::size_t tail = line.rfind(form.tail);
        ASSERT_NE(tail, std::string::npos) << line;
        line = line.substr(0, tail) + "}";
      } else if (line.rfind("archive,", 0) == 0) {
        // archive,FIELDS...,MEMBERS,PART,DAMAGE and nine empty fields.
        line = line.substr(8, line.size() - 8 - 1);
        for (int field = 0; field < 12; ++field)
          line.erase(line.rfind(','));
        line += '\r';
      } else {
        continue;  // the header
      }
      archives.push_back(line);
    }
    std::vector<std::string> expected = linesOf(plain.output);
    if (std::string(form.option) == "--csv") expected.erase(expected.begin());
    EXPECT_EQ(archives, expected);
  }
}

// Many archives with -j 8: the records are those of one thread, in the
// names' order, each archive's members after it.
TEST(MembersBinary, RecordsStayInTheNamesOrderWithEightJobs) {
  const TemporaryDirectory directory;
  const char* archives[] = {"members/arj-several.arj", "members/arj-dos.arj",
                            "deep/arj-comment.arj", "members/arj-cut.arj", "deep/zip-stored.zip"};
  const std::string text = "x";
  std::vector<std::string> names;
  for (int copy = 0; copy < 400; ++copy) {
    const char* archive = archives[copy % 5];
    const std::string name = std::to_string(copy) + "-" +
                             std::string(archive).substr(std::string(archive).find('/') + 1);
    directory.write(name, copy % 7 == 3 ? text : fixtureBytes(archive));
    names.push_back(name);
  }
  std::vector<std::string> one = {"--members", "--json", "-j", "1"};
  one.insert(one.end(), names.begin(), names.end());
  std::vector<std::string> eight = one;
  eight[3] = "8";
  const ScanResult serial = runIn(one, directory.path());
  const ScanResult parallel = runIn(eight, directory.path());
  EXPECT_GT(linesOf(serial.output).size(), names.size() * 2);
  EXPECT_EQ(parallel.output, serial.output);
  EXPECT_EQ(parallel.status, serial.status);
}

// The peak resident memory of vorka-scan with arguments in directory, in
// KiB, its output thrown away: the figure that a small process of its own
// takes of it (wait4); -1 when it fails.
long peakKibOf(const std::vector<std::string>& arguments, const std::string& directory) {
  ScanOptionsForRun run;
  run.commandPrefix = {VORKA_PEAK_MEMORY};
  run.arguments = arguments;
  run.directory = directory;
  const ScanResult result = runScanBinary(run);
  if (result.status != 0 || result.output.empty()) return -1;
  return std::stol(result.output);
}

// 100,000 members of one archive, with one job and with eight, in each
// form: the peak memory stays within a fixed bound of a run over an
// archive of one member, where holding their records (about 11 MB of
// them) would pass it.
TEST(MembersBinary, AListingOf100000MembersTakesBoundedMemory) {
  if (VORKA_SANITIZED) GTEST_SKIP() << "the sanitizers' own memory grows with the run";
  const TemporaryDirectory directory;
  const std::string arj = fixtureBytes("members/arj-several.arj");
  directory.write("small.arj", vorka::testing::manyMemberArj(arj, 1));
  directory.write("many.arj", vorka::testing::manyMemberArj(arj, 100'000));
  const ScanResult count = runIn({"--members", "many.arj"}, directory.path());
  ASSERT_EQ(linesOf(count.output).size(), 100'001U);
  for (const char* jobs : {"1", "8"}) {
    for (const char* form : {"--json", "--csv", "--no-progress"}) {
      SCOPED_TRACE(std::string(jobs) + " " + form);
      const long small = peakKibOf({"--members", "-j", jobs, form, "small.arj"}, directory.path());
      const long many = peakKibOf({"--members", "-j", jobs, form, "many.arj"}, directory.path());
      ASSERT_GT(small, 0);
      EXPECT_LT(many, small + 4 * 1024) << "KiB, against " << small;
    }
  }
}

// A stream is walked over its first bytes, as --deep reads them: all of a
// short one. (One longer than the 72 KiB read, whose record says where
// the walk was cut off, needs more than a pipe holds before the run.)
TEST(MembersBinary, AStreamIsWalkedOverItsFirstBytes) {
  struct Row {
    const char* what;
    std::string bytes;
    std::string archiveRecord;
    std::size_t lines;
  };
  const Row rows[] = {
      {"short", fixtureBytes("members/arj-several.arj"), "11\tarj\t/dev/stdin\t3\t-\t-", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScanOptionsForRun run;
    run.arguments = {"--members", "/dev/stdin"};
    run.input = row.bytes;
    const ScanResult result = runScanBinary(run);
    const std::vector<std::string> lines = linesOf(result.output);
    ASSERT_EQ(lines.size(), row.lines);
    EXPECT_EQ(lines.front(), row.archiveRecord);
  }
}

}  // namespace
}  // namespace vorka::e2e
