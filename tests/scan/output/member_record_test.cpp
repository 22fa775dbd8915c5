// The member records of --members: a table of members and the exact bytes
// each form writes for them (names from code page 437, UTF-8 and raw
// bytes, control bytes, a name that a spreadsheet would take for a
// formula, a method the walk's table does not know, a CRC-16, no time
// stored), and the fields an archive's own record gains, only with
// --members.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/output/member_record.h"
#include "scan/output/record_form.h"
#include "scan/record/scan_record.h"

namespace vorka {
namespace {

struct MemberRow {
  const char* what;
  std::string name;
  NameCoding coding;
  std::string_view method;
  std::uint32_t methodNumber;
  std::uint8_t crcDigits;
  bool timed;
  bool directory;
  std::string json, text, csv;
};

const MemberRow kMemberRows[] = {
    {"ASCII name, DOS time", "docs/a.txt", NameCoding::CodePage437, "deflated", 8, 8, true, false,
     R"({"archive":"x.zip","index":2,"member":"docs/a.txt","size":1871,"packed":153,)"
     R"("method":"deflated","crc":"0000beef","modified":"1994-05-06 07:08:18",)"
     R"("encrypted":false,"directory":false,"label":false,"host":"dos"})"
     "\n",
     "member\t2\t1871\t153\tdeflated\t0000beef\t1994-05-06 07:08:18\t-\tx.zip\tdocs/a.txt\n",
     "member,x.zip,,,,,,,,,,,2,docs/a.txt,1871,153,deflated,0000beef,1994-05-06 07:08:18,false,"
     "false\r\n"},
    {"code page 437 letters and box drawing", "CAF\x90\xC9.TXT", NameCoding::CodePage437, "stored",
     0, 8, true, false,
     R"({"archive":"x.zip","index":2,"member":"CAFÉ╔.TXT","size":1871,"packed":153,)"
     R"("method":"stored","crc":"0000beef","modified":"1994-05-06 07:08:18",)"
     R"("encrypted":false,"directory":false,"label":false,"host":"dos"})"
     "\n",
     "member\t2\t1871\t153\tstored\t0000beef\t1994-05-06 07:08:18\t-\tx.zip\tCAFÉ╔.TXT\n",
     "member,x.zip,,,,,,,,,,,2,CAFÉ╔.TXT,1871,153,stored,0000beef,1994-05-06 07:08:18,false,"
     "false\r\n"},
    {"UTF-8 kept, a directory", "caf\xC3\xA9/", NameCoding::Utf8, "stored", 0, 8, true, true,
     R"({"archive":"x.zip","index":2,"member":"café/","size":1871,"packed":153,)"
     R"("method":"stored","crc":"0000beef","modified":"1994-05-06 07:08:18",)"
     R"("encrypted":false,"directory":true,"label":false,"host":"dos"})"
     "\n",
     "member\t2\t1871\t153\tstored\t0000beef\t1994-05-06 07:08:18\tdirectory\tx.zip\tcafé/\n",
     "member,x.zip,,,,,,,,,,,2,café/,1871,153,stored,0000beef,1994-05-06 07:08:18,false,"
     "true\r\n"},
    {"raw bytes, not UTF-8", "a\xFF", NameCoding::Bytes, "lh5", 0, 4, true, false,
     R"({"archive":"x.zip","index":2,"member":"a�","member_base64":"Yf8=","size":1871,)"
     R"("packed":153,"method":"lh5","crc":"beef","modified":"1994-05-06 07:08:18",)"
     R"("encrypted":false,"directory":false,"label":false,"host":"dos"})"
     "\n",
     "member\t2\t1871\t153\tlh5\tbeef\t1994-05-06 07:08:18\t-\tx.zip\ta\\377\n",
     "member,x.zip,,,,,,,,,,,2,a\\377,1871,153,lh5,beef,1994-05-06 07:08:18,false,false\r\n"},
    {"control bytes in a code page 437 name", "a\x1b[2J\tb\n", NameCoding::CodePage437, "stored", 0,
     8, true, false,
     R"({"archive":"x.zip","index":2,"member":"a\u001b[2J\tb\n","size":1871,"packed":153,)"
     R"("method":"stored","crc":"0000beef","modified":"1994-05-06 07:08:18",)"
     R"("encrypted":false,"directory":false,"label":false,"host":"dos"})"
     "\n",
     "member\t2\t1871\t153\tstored\t0000beef\t1994-05-06 07:08:18\t-\tx.zip\ta\\033[2J\\tb\\n\n",
     "member,x.zip,,,,,,,,,,,2,a\\033[2J\\tb\\n,1871,153,stored,0000beef,1994-05-06 07:08:18,"
     "false,false\r\n"},
    {"a formula's start, an unknown method, no time", "=SUM(A1),x", NameCoding::Bytes, "", 200, 8,
     false, false,
     R"({"archive":"x.zip","index":2,"member":"=SUM(A1),x","size":1871,"packed":153,)"
     R"("method":"method-200","crc":"0000beef","modified":null,)"
     R"("encrypted":false,"directory":false,"label":false,"host":"dos"})"
     "\n",
     "member\t2\t1871\t153\tmethod-200\t0000beef\t-\t-\tx.zip\t=SUM(A1),x\n",
     "member,x.zip,,,,,,,,,,,2,\"'=SUM(A1),x\",1871,153,method-200,0000beef,,false,false\r\n"},
};

TEST(MemberRecord, EachFormWritesTheExactBytesOfEachMember) {
  for (const MemberRow& row : kMemberRows) {
    SCOPED_TRACE(row.what);
    Member member;
    member.index = 2;
    member.name = {reinterpret_cast<const std::uint8_t*>(row.name.data()), row.name.size()};
    member.coding = row.coding;
    member.size = 1871;
    member.packed = 153;
    member.method = row.method;
    member.methodNumber = row.methodNumber;
    member.crc = 0xBEEF;
    member.crcDigits = row.crcDigits;
    if (row.timed) member.modified = fromDosDateTime(0x1CA6, 0x3909);
    member.directory = row.directory;
    member.host = "dos";
    const std::pair<RecordForm, const std::string*> forms[] = {
        {RecordForm::Json, &row.json}, {RecordForm::Lines, &row.text}, {RecordForm::Csv, &row.csv}};
    for (const auto& [form, expected] : forms) {
      std::string written;
      appendMemberRecord(written, member, "x.zip", form);
      EXPECT_EQ(written, *expected) << "form " << static_cast<int>(form);
    }
  }
}

TEST(MemberRecord, FlagsAndAnArchiveNameThatIsNotUtf8) {
  const std::string name = "a";
  Member member;
  member.name = {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()};
  member.method = "stored";
  member.encrypted = true;
  member.label = true;
  std::string text, json;
  appendMemberRecord(text, member, "b\xFF.arj", RecordForm::Lines);
  EXPECT_EQ(text, "member\t0\t0\t0\tstored\t00000000\t-\tencrypted,label\tb\\377.arj\ta\n");
  appendMemberRecord(json, member, "b\xFF.arj", RecordForm::Json);
  EXPECT_EQ(json.rfind(R"({"archive":"b�.arj","archive_base64":"Yv8uYXJq","index":0,)", 0), 0U);
  EXPECT_NE(json.find(R"("encrypted":true,"directory":false,"label":true,"host":null})"),
            std::string::npos);
}

// The archive's own record: unchanged without --members; with it, the
// count, the damage and whether it is a part, in each form.
TEST(MemberRecord, TheArchiveRecordGainsItsCountDamageAndPartOnlyWithMembers) {
  Outcome outcome;
  outcome.kind = OutcomeKind::Verdict;
  outcome.confirmation = {ArchiveKind::Arj, 0, "main header"};
  const ScanRecord plain = recordOf(outcome, Examination::Confirming);
  outcome.members = MemberWalk{3, "member 3: header CRC", true};
  const ScanRecord listed = recordOf(outcome, Examination::Confirming);
  ScanRecord clean = listed;
  clean.damage.clear();
  clean.part = false;
  struct Row {
    const char* what;
    const ScanRecord& record;
    RecordForm form;
    std::string bytes;
  };
  const Row rows[] = {
      {"JSON, no --members", plain, RecordForm::Json,
       R"({"name":"a.arj","status":11,"format":"arj","offset":0,"basis":"main header","family":"archive",)"
       R"("error":null,"reason":null,"extension":"agrees"})"
       "\n"},
      {"JSON, damaged part", listed, RecordForm::Json,
       R"({"name":"a.arj","status":11,"format":"arj","offset":0,"basis":"main header","family":"archive",)"
       R"("error":null,"reason":null,"extension":"agrees","members":3,)"
       R"("damage":"member 3: header CRC","part":true})"
       "\n"},
      {"JSON, whole", clean, RecordForm::Json,
       R"({"name":"a.arj","status":11,"format":"arj","offset":0,"basis":"main header","family":"archive",)"
       R"("error":null,"reason":null,"extension":"agrees","members":3,"damage":null,)"
       R"("part":false})"
       "\n"},
      {"text, no --members", plain, RecordForm::Lines, "11\tarj\ta.arj\n"},
      {"text, damaged part", listed, RecordForm::Lines,
       "11\tarj\ta.arj\t3\tpart\tmember 3: header CRC\n"},
      {"text, whole", clean, RecordForm::Lines, "11\tarj\ta.arj\t3\t-\t-\n"},
      {"CSV, no --members", plain, RecordForm::Csv, "a.arj,11,arj,0,main header,,,agrees\r\n"},
      {"CSV, damaged part", listed, RecordForm::Csv,
       "archive,a.arj,11,arj,0,main header,,,agrees,3,true,member 3: header CRC,,,,,,,,,\r\n"},
  };
  for (const Row& row : rows) {
    std::string written;
    appendRecord(written, row.record, "a.arj", row.form);
    EXPECT_EQ(written, row.bytes) << row.what;
  }
  // A record with no walk (a missing file) says so.
  Outcome missing;
  missing.kind = OutcomeKind::MissingFile;
  std::string text;
  appendRecord(text, recordOf(missing, Examination::Confirming, true), "gone", RecordForm::Lines);
  EXPECT_EQ(text, "99\tmissing\tgone\t-\t-\t-\n");
}

// Every row of the CSV form has the columns its header names.
TEST(MemberRecord, EveryCsvRowHasTheHeadersColumns) {
  const auto fields = [](std::string_view row) {
    std::size_t count = 1;
    bool quoted = false;
    for (const char c : row) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) ++count;
    }
    return count;
  };
  const std::size_t columns = fields(kCsvMembersHeader);
  for (const MemberRow& row : kMemberRows)
    EXPECT_EQ(fields(row.csv), columns) << row.what;
  Outcome outcome;
  outcome.kind = OutcomeKind::Verdict;
  outcome.members = MemberWalk{};
  std::string archive;
  appendRecord(archive, recordOf(outcome, Examination::Confirming), "a", RecordForm::Csv);
  EXPECT_EQ(fields(archive), columns);
}

}  // namespace
}  // namespace vorka
