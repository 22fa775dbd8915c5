#include "scan/output/scan_record.h"

#include "formats/archive_kind.h"
#include "failures/error_number.h"
#include "failures/kernel_errors.h"
#include "scan/output/csv_text.h"
#include "scan/output/extension_kind.h"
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
      record.format = RecordFormat::Archive;
      record.kind = outcome.verdict;
      record.verdict = true;
      if (record.confirming) {
        record.kind = outcome.confirmation.kind;
        record.status = valueOf(factsOf(record.kind).status);
        record.offset = outcome.confirmation.offset;
        record.basis = outcome.confirmation.basis;
      }
      break;
    case OutcomeKind::MissingFile:
      record.format = RecordFormat::Missing;
      break;
    case OutcomeKind::Failure: {
      const RunTimeError& failure = outcome.failure;
      record.error = numberOf(failure.errorNumber);
      record.format = RecordFormat::Error;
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
  record.format = RecordFormat::Usage;
  return record;
}

void appendFormatWord(std::string& into, const ScanRecord& record) {
  switch (record.format) {
    case RecordFormat::Archive:
      into += factsOf(record.kind).word;
      return;
    case RecordFormat::Missing:
      into += "missing";
      return;
    case RecordFormat::Error:
      into += "error-";
      into += std::to_string(record.error);
      return;
    case RecordFormat::Usage:
      break;
  }
  into += "usage";
}

std::string formatWord(const ScanRecord& record) {
  std::string word;
  appendFormatWord(word, record);
  return word;
}

std::optional<ArchiveKind> archiveKindOf(const ScanRecord& record) {
  if (record.format != RecordFormat::Archive) return std::nullopt;
  return record.kind;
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
    if (record.walkable) reason += "; use -r to walk it";
    return reason;
  }
  reason = errorReason(static_cast<ErrorNumber>(record.error));
  return reason;
}

namespace {

// The word of the "extension" member and column; empty for null.
std::string_view agreementWord(ExtensionAgreement agreement) {
  switch (agreement) {
    case ExtensionAgreement::Agrees:
      return "agrees";
    case ExtensionAgreement::Differs:
      return "differs";
    case ExtensionAgreement::Unnamed:
      break;
  }
  return {};
}

// Appends text as a JSON string, or null when it is empty.
void appendJsonStringOrNull(std::string& into, std::string_view text) {
  if (text.empty()) {
    into += "null";
  } else {
    appendJsonString(into, text);
  }
}

void appendJsonRecord(std::string& into, const ScanRecord& record, std::string_view name) {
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
  appendFormatWord(into, record);
  into += '"';
  if (record.confirming) {
    into += ",\"offset\":";
    into += record.basis.empty() ? "null" : std::to_string(record.offset);
    into += ",\"basis\":";
    appendJsonStringOrNull(into, record.basis);
  }
  if (record.error == 0) {
    into += ",\"error\":null,\"reason\":null";
  } else {
    into += ",\"error\":";
    into += std::to_string(record.error);
    into += ",\"reason\":";
    appendJsonString(into, recordReason(record));
  }
  into += ",\"extension\":";
  appendJsonStringOrNull(into, agreementWord(extensionAgreement(name, archiveKindOf(record))));
  into += "}\n";
}

void appendCsvRecord(std::string& into, const ScanRecord& record, std::string_view name) {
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
  into += "\r\n";
}

}  // namespace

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
      appendEscapedName(into, name);
      into += '\n';
      return;
    case RecordForm::NameNull:
      into += name;
      into += '\0';
      return;
    case RecordForm::Lines:
    case RecordForm::Null:
      break;
  }
  into += std::to_string(record.status);
  into += '\t';
  appendFormatWord(into, record);
  into += '\t';
  if (form == RecordForm::Null) {
    into += name;
    into += '\0';
  } else {
    appendEscapedName(into, name);
    into += '\n';
  }
}

std::string_view recordsHeader(RecordForm form, Examination examination) {
  if (form != RecordForm::Csv) return {};
  return examination == Examination::Confirming
             ? "name,status,format,offset,basis,error,reason,extension\r\n"
             : "name,status,format,error,reason,extension\r\n";
}

}  // namespace vorka
