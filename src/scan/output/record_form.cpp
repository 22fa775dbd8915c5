#include "scan/output/record_form.h"

#include "scan/output/csv_record.h"
#include "scan/output/json_record.h"
#include "scan/output/name_record_form.h"
#include "scan/output/text_record.h"

namespace vorka {

void appendRecord(std::string& into, const ScanRecord& record, std::string_view name,
                  RecordForm form) {
  switch (form) {
    case RecordForm::Json:
      appendJsonRecord(into, record, name);
      return;
    case RecordForm::Csv:
      appendCsvRecord(into, record, name);
      return;
    case RecordForm::NameLines:
      appendNameRecord(into, name, RecordEnd::Line);
      return;
    case RecordForm::NameNull:
      appendNameRecord(into, name, RecordEnd::Null);
      return;
    case RecordForm::Lines:
      appendTextRecord(into, record, name, RecordEnd::Line);
      return;
    case RecordForm::Null:
      appendTextRecord(into, record, name, RecordEnd::Null);
      return;
  }
}

std::string_view recordsHeader(RecordForm form, Examination examination, bool tests) {
  if (form != RecordForm::Csv) return {};
  return csvRecordsHeader(examination, tests);
}

}  // namespace vorka
