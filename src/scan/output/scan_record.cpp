#include "scan/output/scan_record.h"

#include "examine/archive_kind.h"
#include "examine/error_number.h"
#include "examine/kernel_errors.h"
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
    case OutcomeKind::Failure: {
      const RunTimeError& failure = outcome.failure;
      record.error = numberOf(failure.errorNumber);
      record.format = "error-" + std::to_string(record.error);
      record.systemError = failure.systemError;
      record.site = failure.site;
      record.refusedBy = failure.refusal.rule;
      if (record.refusedBy != NameRule::None) {
        record.refusedCharacter = failure.refusal.character;
        record.pathLength = failure.refusal.pathLength;
        record.refusedPart = failure.refusal.part;
      }
      break;
    }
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

namespace {

// Appends " ('c')" for a printable refused byte, " (0xNN)" for another.
void appendRefusedCharacter(std::string& into, unsigned char character) {
  if (character >= 0x20 && character < 0x7F) {
    into += " ('";
    into += static_cast<char>(character);
    into += "')";
    return;
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  into += " (0x";
  into += kDigits[character >> 4];
  into += kDigits[character & 0xF];
  into += ')';
}

}  // namespace

std::string recordReason(const ScanRecord& record) {
  std::string reason;
  if (record.error == 0) return reason;
  if (record.refusedBy != NameRule::None) {
    reason = factsOf(record.refusedBy).words;
    if (record.refusedBy == NameRule::PathTooLong) {
      reason += " (";
      reason += std::to_string(record.pathLength);
      reason += " bytes from the top directory)";
      return reason;
    }
    if (record.refusedCharacter != 0) appendRefusedCharacter(reason, record.refusedCharacter);
    reason += ": ";
    appendJsonString(reason, record.refusedPart);
    return reason;
  }
  if (record.systemError != 0) {
    if (record.site == RaiseSite::CurrentDirectory) reason = "no current directory: ";
    appendSystemErrorWords(reason, record.systemError);
    return reason;
  }
  reason = errorReason(static_cast<ErrorNumber>(record.error));
  return reason;
}

void appendRecord(std::string& into, const ScanRecord& record, std::string_view name,
                  RecordForm form) {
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
