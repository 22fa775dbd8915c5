#include "scan/engine/member_lines.h"

#include <utility>

#include "scan/output/member_record.h"

namespace vorka {

bool MembersPlan::reserve(std::size_t count) {
  std::size_t held = held_.load();
  do {
    if (held + count > kMostLinesHeld) return false;
  } while (!held_.compare_exchange_weak(held, held + count));
  return true;
}

void MemberLines::begin(std::string_view archive) {
  plan_.release(lines_.size());
  lines_.clear();
  archive_.assign(archive);
  overflowed_ = false;
  straight_ = false;
  written_ = false;
}

void MemberLines::listed(const Member& member, const MemberTest* test) {
  if (!plan_.lists()) return;             // walked for the test alone
  if (overflowed_ && !straight_) return;  // only counted, by the walk
  line_.clear();
  appendMemberRecord(line_, member, archive_, plan_.form(), test);
  if (straight_) {
    here_->takeMember(line_);
    return;
  }
  if (lines_.size() + line_.size() > kMostLinesPerName || !plan_.reserve(line_.size())) {
    // Held no longer: the walk goes on counting, and the members are
    // walked again in the name's turn.
    overflowed_ = true;
    plan_.release(lines_.size());
    lines_.clear();
    lines_.shrink_to_fit();
    return;
  }
  lines_ += line_;
}

bool MemberLines::walkAgain(const Outcome& sofar) {
  if (here_ == nullptr) return false;  // a worker gives the name back
  // The giver, in the name's turn: the archive's record now, its members
  // after it as the second walk gives them.
  written_ = true;
  here_->take(recordOf(sofar, Examination::Confirming, plan_.lists(), plan_.tests()), archive_);
  straight_ = here_->keptLast();
  return straight_;
}

std::string MemberLines::takeLines() {
  std::string taken = std::move(lines_);
  lines_.clear();
  return taken;
}

}  // namespace vorka
