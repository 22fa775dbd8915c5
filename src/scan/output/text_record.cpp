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

void appendTextRecord(std::string& into, const ScanRecord& record, std::string_view name,
                      RecordEnd end) {
  into += std::to_string(record.status);
  into += '\t';
  appendFormatWord(into, record);
  into += '\t';
  if (!record.listsMembers || end == RecordEnd::Null) {
    appendEndedName(into, name, end);
    return;
  }
  appendEscapedName(into, name);
  into += '\t';
  into += record.walked ? std::to_string(record.members) : "-";
  into += '\t';
  into += record.part ? "part" : "-";
  into += '\t';
  if (record.damage.empty()) {
    into += '-';
  } else {
    appendEscapedName(into, record.damage);
  }
  into += '\n';
}

}  // namespace vorka
