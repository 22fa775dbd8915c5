// The member records of vorka-scan --members, for any name and any coding:
// each form is one record of valid UTF-8 that ends where a record ends
// (the default form and JSON in a line feed, CSV in CR LF), with no other
// control byte than the default form's nine tabs between its fields. And
// the archive's record of --test naming it as its first damaged and first
// untested member: one such line too in each form, its text form five
// tabs, the member's tested record ten.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "scan/output/member_record.h"
#include "scan/output/record_form.h"
#include "scan/record/scan_record.h"
#include "text/printable.h"

namespace {

// The control bytes of text other than its tabs.
std::size_t controlsBesidesTabs(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorka;
  if (size == 0) return 0;
  // The first byte chooses the coding and the flags; the rest is the name.
  const std::uint8_t choice = data[0];
  Member member;
  member.name = {data + 1, size - 1};
  member.coding = static_cast<NameCoding>(choice % 3);
  member.crcDigits = (choice & 4) != 0 ? 4 : 8;
  member.crc = 0xFFFFFFFF;
  member.size = member.packed = ~std::uint64_t{0};
  member.methodNumber = choice;
  if ((choice & 8) != 0) member.method = "stored";
  if ((choice & 16) != 0) member.modified = fromDosDateTime(0xFFFF, 0xFFFF);
  member.encrypted = (choice & 32) != 0;
  member.directory = (choice & 64) != 0;
  member.label = (choice & 128) != 0;
  const std::string archive(reinterpret_cast<const char*>(data), size);

  std::string text;
  appendMemberRecord(text, member, archive, RecordForm::Lines);
  FUZZ_CHECK(text.size() > 1 && text.back() == '\n');
  FUZZ_CHECK(isValidUtf8(text));
  FUZZ_CHECK(std::count(text.begin(), text.end(), '\t') == 9);
  FUZZ_CHECK(controlsBesidesTabs(std::string_view(text).substr(0, text.size() - 1)) == 0);

  std::string json;
  appendMemberRecord(json, member, archive, RecordForm::Json);
  FUZZ_CHECK(json.size() > 2 && json.back() == '\n' && json.front() == '{');
  FUZZ_CHECK(isValidUtf8(json));
  FUZZ_CHECK(controlsBesidesTabs(std::string_view(json).substr(0, json.size() - 1)) == 0);
  FUZZ_CHECK(std::count(json.begin(), json.end(), '\t') == 0);

  std::string csv;
  appendMemberRecord(csv, member, archive, RecordForm::Csv);
  FUZZ_CHECK(csv.size() > 2 && csv.substr(csv.size() - 2) == "\r\n");
  FUZZ_CHECK(isValidUtf8(csv));
  FUZZ_CHECK(controlsBesidesTabs(std::string_view(csv).substr(0, csv.size() - 2)) == 0);

  const MemberTest damaged{TestAnswer::Damaged, "CRC 00000001, expected 00000002"};
  std::string tested;
  appendMemberRecord(tested, member, archive, RecordForm::Lines, &damaged);
  FUZZ_CHECK(std::count(tested.begin(), tested.end(), '\t') == 10);
  FUZZ_CHECK(controlsBesidesTabs(std::string_view(tested).substr(0, tested.size() - 1)) == 0);

  Outcome outcome;
  outcome.kind = OutcomeKind::Verdict;
  outcome.members = MemberWalk{2, {}, false};
  ArchiveTest test;
  test.add(member, damaged);
  test.add(member, {TestAnswer::Unsupported, "method pm2"});
  outcome.test = test;
  const ScanRecord record = recordOf(outcome, Examination::Confirming, false, true);
  for (const RecordForm form : {RecordForm::Lines, RecordForm::Json, RecordForm::Csv}) {
    std::string line;
    appendRecord(line, record, archive, form);
    const std::size_t end = form == RecordForm::Csv ? 2 : 1;
    FUZZ_CHECK(line.size() > end && line.back() == '\n');
    FUZZ_CHECK(isValidUtf8(line));
    FUZZ_CHECK(controlsBesidesTabs(std::string_view(line).substr(0, line.size() - end)) == 0);
    if (form == RecordForm::Lines) FUZZ_CHECK(std::count(line.begin(), line.end(), '\t') == 5);
    if (form == RecordForm::Json) FUZZ_CHECK(std::count(line.begin(), line.end(), '\t') == 0);
  }
  return 0;
}
