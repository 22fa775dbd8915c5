#include "scan/output/member_record.h"

#include <cstdio>

#include "scan/output/csv_text.h"
#include "scan/output/json_text.h"
#include "scan/output/name_escape.h"
#include "scan/record/member_fault_text.h"
#include "text/printable.h"

namespace vorka {
namespace {

void appendCrc(std::string& into, const Member& member) {
  char digits[9];
  const int width = member.crcDigits == 4 ? 4 : 8;
  std::snprintf(digits, sizeof digits, "%0*x", width, static_cast<unsigned>(member.crc));
  into += digits;
}

// The modified time as YYYY-MM-DD HH:MM:SS, or nothing where none is stored.
void appendModified(std::string& into, const StoredTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{time.year},
                unsigned{time.month}, unsigned{time.day}, unsigned{time.hour},
                unsigned{time.minute}, unsigned{time.second});
  into += text;
}

// The flags of the text form: the words of those set, by commas, or "-".
void appendFlags(std::string& into, const Member& member) {
  const std::size_t before = into.size();
  const auto flag = [&](bool set, std::string_view word) {
    if (!set) return;
    if (into.size() != before) into += ',';
    into += word;
  };
  flag(member.encrypted, "encrypted");
  flag(member.directory, "directory");
  flag(member.label, "label");
  if (into.size() == before) into += '-';
}

const char* trueOrFalse(bool value) { return value ? "true" : "false"; }

void appendJsonName(std::string& into, std::string_view key, std::string_view name) {
  into += '"';
  into += key;
  into += "\":";
  appendJsonString(into, name);
  if (!isValidUtf8(name)) {
    into += ",\"";
    into += key;
    into += "_base64\":\"";
    appendBase64(into, name);
    into += '"';
  }
}

void appendJson(std::string& into, const Member& member, std::string_view archive,
                std::string_view name, const MemberTest* test) {
  into += '{';
  appendJsonName(into, "archive", archive);
  into += ",\"index\":";
  into += std::to_string(member.index);
  into += ',';
  appendJsonName(into, "member", name);
  into += ",\"size\":";
  into += std::to_string(member.size);
  into += ",\"packed\":";
  into += std::to_string(member.packed);
  into += ",\"method\":";
  appendJsonString(into, methodWordOf(member));
  into += ",\"crc\":\"";
  appendCrc(into, member);
  into += "\",\"modified\":";
  if (member.modified) {
    into += '"';
    appendModified(into, *member.modified);
    into += '"';
  } else {
    into += "null";
  }
  into += ",\"encrypted\":";
  into += trueOrFalse(member.encrypted);
  into += ",\"directory\":";
  into += trueOrFalse(member.directory);
  into += ",\"label\":";
  into += trueOrFalse(member.label);
  into += ",\"host\":";
  if (member.host.empty()) {
    into += "null";
  } else {
    appendJsonString(into, member.host);
  }
  if (test != nullptr) {
    into += ",\"test\":\"";
    into += testWord(test->answer);
    into += '"';
  }
  into += "}\n";
}

void appendText(std::string& into, const Member& member, std::string_view archive,
                std::string_view name, const MemberTest* test) {
  into += "member\t";
  into += std::to_string(member.index);
  into += '\t';
  into += std::to_string(member.size);
  into += '\t';
  into += std::to_string(member.packed);
  into += '\t';
  appendEscapedName(into, methodWordOf(member));
  into += '\t';
  appendCrc(into, member);
  into += '\t';
  if (member.modified) {
    appendModified(into, *member.modified);
  } else {
    into += '-';
  }
  into += '\t';
  appendFlags(into, member);
  into += '\t';
  if (test != nullptr) {
    into += testWord(test->answer);
    into += '\t';
  }
  appendEscapedName(into, archive);
  into += '\t';
  appendEscapedName(into, name);
  into += '\n';
}

void appendCsv(std::string& into, const Member& member, std::string_view archive,
               std::string_view name, const MemberTest* test) {
  into += "member,";
  appendCsvName(into, archive);
  // status ... extension, members, part, damage: the archive's fields.
  into += ",,,,,,,,,,,";
  into += std::to_string(member.index);
  into += ',';
  appendCsvName(into, name);
  into += ',';
  into += std::to_string(member.size);
  into += ',';
  into += std::to_string(member.packed);
  into += ',';
  appendCsvName(into, methodWordOf(member));
  into += ',';
  appendCrc(into, member);
  into += ',';
  if (member.modified) appendModified(into, *member.modified);
  into += ',';
  into += trueOrFalse(member.encrypted);
  into += ',';
  into += trueOrFalse(member.directory);
  if (test != nullptr) {
    into += ',';
    into += testWord(test->answer);
    into += ',';  // untested: the archive's field
  }
  into += "\r\n";
}

}  // namespace

std::string memberNameText(const Member& member) {
  return storedNameText(member.name, member.coding);
}

std::string methodWordOf(const Member& member) {
  if (!member.method.empty()) return std::string(member.method);
  return "method-" + std::to_string(member.methodNumber);
}

void appendMemberRecord(std::string& into, const Member& member, std::string_view archive,
                        RecordForm form, const MemberTest* test) {
  const std::string name = memberNameText(member);
  switch (form) {
    case RecordForm::Json:
      appendJson(into, member, archive, name, test);
      return;
    case RecordForm::Csv:
      appendCsv(into, member, archive, name, test);
      return;
    case RecordForm::Lines:
      appendText(into, member, archive, name, test);
      return;
    case RecordForm::Null:
    case RecordForm::NameLines:
    case RecordForm::NameNull:
      return;
  }
}

}  // namespace vorka
