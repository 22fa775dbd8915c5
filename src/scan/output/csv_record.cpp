#include "scan/output/csv_record.h"

#include "scan/output/csv_text.h"
#include "scan/output/extension_kind.h"
#include "scan/output/record_reason.h"

namespace vorka {

void appendCsvRecord(std::string& into, const ScanRecord& record, std::string_view name) {
  if (record.listsMembers) into += "archive,";
  appendCsvName(into, name);
  into += ',';
  into += std::to_string(record.status);
  into += ',';
  appendCsvField(into, formatWord(record));
  if (record.confirming) {
    into += ',';
    if (!record.basis.empty()) into += std::to_string(record.offset);
    into += ',';
    appendCsvField(into, record.basis);
  }
  into += ',';
  if (record.error != 0) into += std::to_string(record.error);
  into += ',';
  appendCsvField(into, recordReason(record));
  into += ',';
  into += agreementWord(extensionAgreement(name, archiveKindOf(record)));
  if (record.listsMembers) {
    into += ',';
    if (record.walked) into += std::to_string(record.members);
    into += ',';
    into += record.part ? "true" : "false";
    into += ',';
    // Escaped as a name is: with --test it may name a member.
    appendCsvName(into, record.damage);
    // index ... directory: a member's fields.
    into += ",,,,,,,,,";
  }
  if (record.tests) {
    into += ',';
    if (record.test) into += testWord(*record.test);
    if (!record.listsMembers) {
      into += ',';
      appendCsvName(into, record.damage);
    }
    into += ',';
    appendCsvName(into, record.untested);
  }
  into += "\r\n";
}

std::string_view csvRecordsHeader(Examination examination, bool tests) {
  if (tests)
    return "name,status,format,offset,basis,error,reason,extension,test,damage,untested\r\n";
  return examination == Examination::Confirming
             ? "name,status,format,offset,basis,error,reason,extension\r\n"
             : "name,status,format,error,reason,extension\r\n";
}

}  // namespace vorka
