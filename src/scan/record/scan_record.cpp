#include "scan/record/scan_record.h"

#include "failures/error_number.h"
#include "formats/archive_kind.h"
#include "scan/record/member_fault_text.h"

namespace vorka {

ScanRecord recordOf(const Outcome& outcome, Examination examination, bool listsMembers,
                    bool tests) {
  ScanRecord record;
  record.tests = tests || outcome.test.has_value();
  record.listsMembers = listsMembers || (outcome.members.has_value() && !record.tests);
  if (outcome.members) {
    record.walked = true;
    record.members = outcome.members->members;
    record.damage = outcome.members->damage;
    record.part = outcome.members->part;
  }
  if (outcome.test) {
    record.test = outcome.test->answer();
    // The damage is the test's: a damaged member's, else the walk's own,
    // none where the walk was cut short by a stream read only so far.
    record.damage = outcome.test->damaged() ? memberFaultText(*outcome.test->damaged())
                                            : outcome.test->walkDamage();
    if (outcome.test->untested()) {
      record.untested = memberFaultText(*outcome.test->untested());
    } else {
      record.untested = outcome.test->cutWhere();
    }
  }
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

}  // namespace vorka
