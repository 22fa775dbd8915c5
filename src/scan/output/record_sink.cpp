#include "scan/output/record_sink.h"

#include <cerrno>

#include "scan/output/progress_count.h"

namespace vorka {

bool RecordSink::take(const std::optional<ScanRecord>& given, std::string_view name) {
  // A directory examined as a file (its read refused with EISDIR) in a run
  // without -r: marked so that its reason tells how to walk it.
  const bool directory = noWalk_ && given && given->systemError == EISDIR;
  std::optional<ScanRecord> marked;
  if (directory) {
    ++directories_;
    marked = given;
    marked->walkable = true;
  }
  const std::optional<ScanRecord>& record = directory ? marked : given;
  if (record && record->refusedBy != NameRule::None) ++refusals_[indexOf(record->refusedBy)];
  if (progress_ != nullptr) progress_->examined(name);
  if (record && selection_.keeps(*record, name)) {
    allVerdicts_ = allVerdicts_ && record->verdict;
    keptOne_ = true;
    if (tally_ != nullptr) {
      tally_->add(*record);
      return writer_.error() == 0;
    }
    text_.clear();
    appendRecord(text_, *record, name, form_);
    writer_.append(text_);
    if (recordAtATime_) writer_.flush();
  }
  return writer_.error() == 0;
}

}  // namespace vorka
