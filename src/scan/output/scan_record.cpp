#include "scan/output/scan_record.h"

#include "examine/archive_kind.h"
#include "examine/error_number.h"
#include "examine/verdict_table.h"
#include "scan/output/json_text.h"
#include "scan/output/name_escape.h"
#include "text/printable.h"

namespace vorka {

ScanRecord recordOf(const Outcome& outcome, Examination examination) {
  ScanRecord record;
  record.status = valueOf(exitStatusOf(outcome));
  record.confirming = examination == Examination::Confirming;
  switch (outcome.kind) {
    case OutcomeKind::Verdict:
      record.format = factsOf(outcome.verdict).kindWord;
      record.verdict = true;
      if (record.confirming) {
        const ArchiveKindFacts& found = factsOf(outcome.confirmation.kind);
        record.status = valueOf(found.status);
        record.format = found.word;
        record.offset = outcome.confirmation.offset;
        record.basis = outcome.confirmation.basis;
      }
      break;
    case OutcomeKind::MissingFile:
      record.format = "missing";
      break;
    case OutcomeKind::Failure:
      record.error = numberOf(outcome.failure.errorNumber);
      record.format = "error-" + std::to_string(record.error);
      break;
  }
  return record;
}

ScanRecord usageRecord(Examination examination) {
  ScanRecord record;
  record.confirming = examination == Examination::Confirming;
  record.status = valueOf(ExitStatus::UsagePanel);
  record.format = "usage";
  return record;
}

std::string_view recordReason(const ScanRecord& record) {
  if (record.error == 0) return {};
  return errorReason(static_cast<ErrorNumber>(record.error));
}

void appendRecord(std::string& into, const ScanRecord& record, std::string_view name,
                  RecordForm form) {
  if (form == RecordForm::NameLines) {
    appendEscapedName(into, name);
    into += '\n';
    return;
  }
  if (form == RecordForm::NameNull) {
    into += name;
    into += '\0';
    return;
  }
  if (form == RecordForm::Json) {
    into += "{\"name\":";
    appendJsonString(into, name);
    if (!isValidUtf8(name)) {
      into += ",\"name_base64\":\"";
      appendBase64(into, name);
      into += '"';
    }
    into += ",\"status\":";
    into += std::to_string(record.status);
    into += ",\"format\":\"";
    into += record.format;
    if (record.confirming) {
      if (record.basis.empty()) {
        into += "\",\"offset\":null,\"basis\":null";
      } else {
        into += "\",\"offset\":";
        into += std::to_string(record.offset);
        into += ",\"basis\":";
        appendJsonString(into, record.basis);
      }
      into += ",\"error\":";
    } else {
      into += "\",\"error\":";
    }
    if (record.error == 0) {
      into += "null,\"reason\":null}\n";
      return;
    }
    into += std::to_string(record.error);
    into += ",\"reason\":";
    appendJsonString(into, recordReason(record));
    into += "}\n";
    return;
  }
  into += std::to_string(record.status);
  into += '\t';
  into += record.format;
  into += '\t';
  if (form == RecordForm::Null) {
    into += name;
    into += '\0';
  } else {
    appendEscapedName(into, name);
    into += '\n';
  }
}

}  // namespace vorka
