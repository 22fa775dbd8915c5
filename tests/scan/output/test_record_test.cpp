// The fields of --test in each record form: the archive's answer, the
// first damaged member (or the walk's damage) and the first untested one,
// their names rendered as the member records render them (code page 437
// decoded, raw bytes kept) and escaped by each form's own escaping; with
// --members, after the members' fields, the damage written once; a member
// record's answer; the CSV rows as many columns as their header; the
// count form's tally of answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/output/count_form.h"
#include "scan/output/csv_record.h"
#include "scan/output/member_record.h"
#include "scan/output/record_form.h"
#include "scan/output/record_tally.h"
#include "scan/record/scan_record.h"

namespace vorka {
namespace {

// A member of index and stored name.
struct Named {
  std::string name;
  Member member;
  Named(std::uint64_t index, std::string stored, NameCoding coding) : name(std::move(stored)) {
    member.index = index;
    member.name = {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()};
    member.coding = coding;
  }
};

// An ARJ archive's outcome, walked with walkDamage, its members' tests
// added.
Outcome testedOutcome(std::string_view walkDamage,
                      std::initializer_list<std::pair<const Named*, MemberTest>> tests) {
  Outcome outcome;
  outcome.kind = OutcomeKind::Verdict;
  outcome.confirmation = {ArchiveKind::Arj, 0, "main header"};
  outcome.members = MemberWalk{tests.size(), std::string(walkDamage), false};
  ArchiveTest test;
  for (const auto& [named, memberTest] : tests)
    test.add(named->member, memberTest);
  test.walked(*outcome.members);
  outcome.test = test;
  return outcome;
}

TEST(TestRecord, EachFormWritesTheAnswerItsDamageAndItsFirstUntested) {
  // "ÇÜ.TXT" in code page 437; a Unix name with an escape and a byte that
  // is not UTF-8.
  const Named dos(2, "\x80\x9A.TXT", NameCoding::CodePage437);
  const Named hostile(0, "x\x1B[2J\xFF", NameCoding::Bytes);
  const Outcome intact = testedOutcome("", {{&dos, {}}});
  const Outcome damaged =
      testedOutcome("", {{&hostile, {TestAnswer::Encrypted, {}}},
                         {&dos, {TestAnswer::Damaged, "CRC 1a2b3c4d, expected 5e6f7a8b"}}});
  const Outcome broken =
      testedOutcome("member 3: header CRC", {{&dos, {TestAnswer::Unsupported, "method pm2"}}});
  Outcome missing;
  missing.kind = OutcomeKind::MissingFile;
  struct Row {
    const char* what;
    const Outcome& outcome;
    bool members;  // --members too
    RecordForm form;
    std::string bytes;
  };
  const Row rows[] = {
      {"JSON, intact", intact, false, RecordForm::Json,
       R"({"name":"a.arj","status":11,"format":"arj","offset":0,"basis":"main header","family":"archive",)"
       R"("error":null,"reason":null,"extension":"agrees","test":"intact","damage":null,)"
       R"("untested":null})"
       "\n"},
      {"JSON, damaged, the hostile name escaped", damaged, false, RecordForm::Json,
       R"({"name":"a.arj","status":11,"format":"arj","offset":0,"basis":"main header","family":"archive",)"
       R"("error":null,"reason":null,"extension":"agrees","test":"damaged",)"
       R"("damage":"member 2 \"ÇÜ.TXT\": CRC 1a2b3c4d, expected 5e6f7a8b",)"
       R"("untested":"member 0 \"x\u001b[2J�\": encrypted"})"
       "\n"},
      {"JSON, the walk's damage, with --members", broken, true, RecordForm::Json,
       R"({"name":"a.arj","status":11,"format":"arj","offset":0,"basis":"main header","family":"archive",)"
       R"("error":null,"reason":null,"extension":"agrees","members":1,)"
       R"("damage":"member 3: header CRC","part":false,"test":"damaged",)"
       R"("untested":"member 2 \"ÇÜ.TXT\": method pm2"})"
       "\n"},
      {"JSON, no walk", missing, false, RecordForm::Json,
       R"({"name":"a.arj","status":99,"format":"missing","offset":null,"basis":null,"family":null,)"
       R"("error":null,"reason":null,"extension":null,"test":null,"damage":null,)"
       R"("untested":null})"
       "\n"},
      {"text, intact", intact, false, RecordForm::Lines, "11\tarj\ta.arj\tintact\t-\t-\n"},
      {"text, damaged, the hostile name escaped", damaged, false, RecordForm::Lines,
       "11\tarj\ta.arj\tdamaged\tmember 2 \"ÇÜ.TXT\": CRC 1a2b3c4d, expected 5e6f7a8b\t"
       "member 0 \"x\\033[2J\\377\": encrypted\n"},
      {"text, the walk's damage, with --members", broken, true, RecordForm::Lines,
       "11\tarj\ta.arj\t1\t-\tmember 3: header CRC\tdamaged\tmember 2 \"ÇÜ.TXT\": method pm2\n"},
      {"text, no walk", missing, false, RecordForm::Lines, "99\tmissing\ta.arj\t-\t-\t-\n"},
      {"CSV, damaged", damaged, false, RecordForm::Csv,
       "a.arj,11,arj,0,main header,,,agrees,damaged,"
       "\"member 2 \"\"ÇÜ.TXT\"\": CRC 1a2b3c4d, expected 5e6f7a8b\","
       "\"member 0 \"\"x\\033[2J\\377\"\": encrypted\"\r\n"},
      {"CSV, the walk's damage, with --members", broken, true, RecordForm::Csv,
       "archive,a.arj,11,arj,0,main header,,,agrees,1,false,member 3: header CRC,,,,,,,,,,"
       "damaged,\"member 2 \"\"ÇÜ.TXT\"\": method pm2\"\r\n"},
      {"-l, the name alone", damaged, false, RecordForm::NameLines, "a.arj\n"},
  };
  for (const Row& row : rows) {
    std::string written;
    appendRecord(written, recordOf(row.outcome, Examination::Confirming, row.members, true),
                 "a.arj", row.form);
    EXPECT_EQ(written, row.bytes) << row.what;
  }
}

// A member record gains its answer, in each form, only with --test; its
// CSV row and the archive's as many columns as the header of --test.
TEST(TestRecord, AMemberRecordGainsItsAnswer) {
  Named named(1, "a.txt", NameCoding::Bytes);
  named.member.method = "stored";
  const MemberTest test{TestAnswer::Damaged, "CRC 00000001, expected 00000002"};
  struct Row {
    RecordForm form;
    std::string_view ends;  // what the record ends with
  };
  const Row rows[] = {
      {RecordForm::Json, R"("host":null,"test":"damaged"})"
                         "\n"},
      {RecordForm::Lines, "\t-\tdamaged\ta.zip\ta.txt\n"},
      {RecordForm::Csv, ",false,false,damaged,\r\n"},
  };
  for (const Row& row : rows) {
    std::string plain;
    appendMemberRecord(plain, named.member, "a.zip", row.form);
    std::string tested;
    appendMemberRecord(tested, named.member, "a.zip", row.form, &test);
    EXPECT_TRUE(tested.ends_with(row.ends)) << tested;
    EXPECT_EQ(plain.find("damaged"), std::string::npos) << plain;
  }
  const auto fields = [](std::string_view line) {
    std::size_t count = 1;
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) ++count;
    }
    return count;
  };
  std::string member;
  appendMemberRecord(member, named.member, "a.zip", RecordForm::Csv, &test);
  const Outcome outcome = testedOutcome("", {{&named, {TestAnswer::Unsupported, "method pm2"}}});
  std::string archive;
  appendRecord(archive, recordOf(outcome, Examination::Confirming, true, true), "a",
               RecordForm::Csv);
  std::string alone;
  appendRecord(alone, recordOf(outcome, Examination::Confirming, false, true), "a",
               RecordForm::Csv);
  EXPECT_EQ(fields(member), fields(kCsvMembersTestHeader));
  EXPECT_EQ(fields(archive), fields(kCsvMembersTestHeader));
  EXPECT_EQ(fields(alone), fields(csvRecordsHeader(Examination::Confirming, true)));
}

// --count with --test: the answers counted after the errors, before the
// total, in the answers' order, none of those not counted.
TEST(TestRecord, TheCountTellsTheAnswers) {
  const Named named(0, "a", NameCoding::Bytes);
  RecordTally tally(true);
  tally.add(recordOf(testedOutcome("", {{&named, {TestAnswer::Damaged, "x"}}}),
                     Examination::Confirming, false, true));
  for (int copy = 0; copy < 2; ++copy)
    tally.add(recordOf(testedOutcome("", {{&named, {}}}), Examination::Confirming, false, true));
  std::string lines;
  appendCounts(lines, tally, false);
  EXPECT_EQ(lines, "3\tarj\n2\ttest\tintact\n1\ttest\tdamaged\n3\ttotal\n");
  std::string json;
  appendCounts(json, tally, true);
  EXPECT_EQ(json, R"({"total":3,"kinds":{"arj":3},"errors":[],"tests":{"intact":2,"damaged":1}})"
                  "\n");
}

}  // namespace
}  // namespace vorka
