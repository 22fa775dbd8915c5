#pragma once
// Where the records of a run go, in order: each kept by the selection made
// in its form, gathered in the block writer (or, for --count, added to a
// tally instead), and counted for the exit status and by the name rule
// that refused them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scan/output/block_writer.h"
#include "scan/output/record_form.h"
#include "scan/output/record_selection.h"
#include "scan/output/record_tally.h"
#include "scan/output/refusal_summary.h"

namespace vorka {

class ProgressCount;

class RecordSink {
 public:
  // Records in form through writer, those selection keeps; with
  // recordAtATime (standard output a terminal) each is written out as it
  // comes. With a tally, which must outlive the sink, each record kept is
  // added to it and nothing is written.
  RecordSink(BlockWriter& writer, RecordForm form, bool recordAtATime,
             RecordSelection selection = {{}, false}, RecordTally* tally = nullptr)
      : writer_(writer),
        form_(form),
        recordAtATime_(recordAtATime),
        selection_(std::move(selection)),
        tally_(tally) {}

  // Writes (or tallies) the record of name if the selection keeps it, its
  // member records (memberLines) after it; a record written already by the
  // walk (written) is passed over;
  // none (a walk entry that is no regular file any more) writes nothing.
  // Every record, kept or not, counts in refusals(). False once the output
  // has failed.
  bool take(const std::optional<ScanRecord>& record, std::string_view name);
  // Whether the last record taken was kept (and written, or tallied).
  bool keptLast() const { return keptLast_; }
  // Writes one member's record, of the archive whose record was taken
  // last and kept, as the walk gives it.
  void takeMember(std::string_view text) {
    writer_.append(text);
    if (recordAtATime_) writer_.flush();
  }
  // Tells count of every name taken from now on, kept or not.
  void tellProgress(ProgressCount& count) { progress_ = &count; }
  // The run walks no directory (no -r): a directory's record is marked
  // walkable, its reason saying that -r walks it, and counted in
  // directories().
  void tellNoWalk() { noWalk_ = true; }
  // Writes out what is gathered (before a wait, and at the end); 0 or the
  // errno of the first write that failed.
  int flush() { return writer_.flush(); }
  // Whether every record taken so far was a verdict.
  bool allVerdicts() const { return allVerdicts_; }
  // Whether a record taken so far, kept or not, was of an archive whose
  // test found it damaged (--test).
  bool damagedOne() const { return damagedOne_; }
  // Whether the selection passes records over, and whether it kept one.
  bool selects() const { return selection_.selects(); }
  bool keptOne() const { return keptOne_; }
  // How many of the records taken so far each name rule refused.
  const RefusalCounts& refusals() const { return refusals_; }
  // How many of the records taken so far, kept or not, were of a directory
  // examined as a file in a run that walks none.
  std::uint64_t directories() const { return directories_; }

 private:
  BlockWriter& writer_;
  RecordForm form_;
  bool recordAtATime_;
  RecordSelection selection_;
  RecordTally* tally_;
  bool allVerdicts_ = true;
  bool damagedOne_ = false;
  bool keptOne_ = false;
  bool keptLast_ = false;
  RefusalCounts refusals_{};
  ProgressCount* progress_ = nullptr;
  bool noWalk_ = false;
  std::uint64_t directories_ = 0;
  std::string text_;  // the record being made, its memory kept from one to the next
};

}  // namespace vorka
