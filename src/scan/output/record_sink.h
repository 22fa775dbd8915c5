#pragma once
// Where the records of a run go, in order: each made in its form, gathered
// in the block writer, and counted for the exit status.
#include <optional>
#include <string>
#include <string_view>

#include "scan/output/block_writer.h"
#include "scan/output/scan_record.h"

namespace vorka {

class RecordSink {
 public:
  // Records in form through writer; with recordAtATime (standard output a
  // terminal) each is written out as it comes.
  RecordSink(BlockWriter& writer, RecordForm form, bool recordAtATime)
      : writer_(writer), form_(form), recordAtATime_(recordAtATime) {}

  // Writes the record of name; none (a walk entry that is no regular file
  // any more) writes nothing. False once the output has failed.
  bool take(const std::optional<ScanRecord>& record, std::string_view name);
  // Writes out what is gathered (before a wait, and at the end); 0 or the
  // errno of the first write that failed.
  int flush() { return writer_.flush(); }
  // Whether every record taken so far was a verdict.
  bool allVerdicts() const { return allVerdicts_; }

 private:
  BlockWriter& writer_;
  RecordForm form_;
  bool recordAtATime_;
  bool allVerdicts_ = true;
  std::string text_;  // the record being made, its memory kept from one to the next
};

}  // namespace vorka
