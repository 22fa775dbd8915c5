#include "scan/output/record_sink.h"

#include <cerrno>

#include "scan/output/progress_count.h"

namespace vorka {

bool RecordSink::take(const std::optional<ScanRecord>& given, std::string_view name) {
  if (given && given->written) return writer_.error() == 0;
  keptLast_ = false;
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
  if (record && record->test == TestAnswer::Damaged) damagedOne_ = true;
  if (progress_ != nullptr) progress_->examined(name);
  if (record && selection_.keeps(*record, name)) {
    allVerdicts_ = allVerdicts_ && record->verdict;
    keptOne_ = true;
    keptLast_ = true;
    if (tally_ != nullptr) {
      tally_->add(*record);
      return writer_.error() == 0;
    }
    text_.clear();
    appendRecord(text_, *record, name, form_);
    writer_.append(text_);
    // Each member's record whole in a block, as every record is.
    std::string_view lines = record->memberLines;
    while (!lines.empty()) {
      const std::size_t end = lines.find('\n');
      const std::size_t length = end == std::string_view::npos ? lines.size() : end + 1;
      writer_.append(lines.substr(0, length));
      lines.remove_prefix(length);
    }
    if (recordAtATime_) writer_.flush();
  }
  return writer_.error() == 0;
}

}  // namespace vorka
