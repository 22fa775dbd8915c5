#include "scan/output/text_record.h"

#include "scan/output/name_escape.h"

namespace vorka {

void appendEndedName(std::string& into, std::string_view name, RecordEnd end) {
  if (end == RecordEnd::Null) {
    into += name;
    into += '\0';
  } else {
    appendEscapedName(into, name);
    into += '\n';
  }
}

namespace {

// Appends <TAB>TEXT, escaped, or <TAB>- for none.
void appendTextField(std::string& into, std::string_view text) {
  into += '\t';
  if (text.empty()) {
    into += '-';
  } else {
    appendEscapedName(into, text);
  }
}

}  // namespace

void appendTextRecord(std::string& into, const ScanRecord& record, std::string_view name,
                      RecordEnd end) {
  into += std::to_string(record.status);
  into += '\t';
  appendFormatWord(into, record);
  into += '\t';
  if ((!record.listsMembers && !record.tests) || end == RecordEnd::Null) {
    appendEndedName(into, name, end);
    return;
  }
  appendEscapedName(into, name);
  if (record.listsMembers) {
    into += '\t';
    into += record.walked ? std::to_string(record.members) : "-";
    into += '\t';
    into += record.part ? "part" : "-";
    appendTextField(into, record.damage);
  }
  if (record.tests) {
    appendTextField(into, record.test ? testWord(*record.test) : std::string_view{});
    if (!record.listsMembers) appendTextField(into, record.damage);
    appendTextField(into, record.untested);
  }
  into += '\n';
}

}  // namespace vorka
