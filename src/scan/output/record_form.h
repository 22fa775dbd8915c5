#pragma once
// The forms a record is written in, and what comes before a run's records:
// each form's bytes are written by a file of its own (text_record,
// json_record, csv_record, name_record_form); this chooses among them.
#include <string>
#include <string_view>

#include "examine/examination.h"
#include "scan/record/scan_record.h"

namespace vorka {

enum class RecordForm {
  Lines,      // STATUS<TAB>FORMAT<TAB>NAME<LF>, the name escaped
  Null,       // STATUS<TAB>FORMAT<TAB>NAME<NUL>, the name's raw bytes
  Json,       // one JSON object a line
  Csv,        // one CSV row a record, after a header line (recordsHeader)
  NameLines,  // -l: NAME<LF> alone, the name escaped as in Lines
  NameNull,   // -l -0: NAME<NUL> alone, the name's raw bytes
};

// Appends record, for name, to into in form; the two name forms write the
// name alone, whatever the record says.
void appendRecord(std::string& into, const ScanRecord& record, std::string_view name,
                  RecordForm form);

// What comes before the records of a run in form: the CSV header line of
// the columns the records of examination have (with the test's when
// tests); nothing for the other forms.
std::string_view recordsHeader(RecordForm form, Examination examination, bool tests = false);

}  // namespace vorka
