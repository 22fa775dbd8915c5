#include "scan/record/scan_record.h"

#include "examine/archive_kind.h"
#include "examine/error_number.h"
#include "examine/verdict_table.h"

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

}  // namespace vorka
