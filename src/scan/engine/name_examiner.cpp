#include "scan/engine/name_examiner.h"

#include <algorithm>
#include <utility>

#include "scan/engine/job_count.h"
#include "threads/descriptor_room.h"

namespace vorka {
namespace {

// The descriptors beyond this thread's, the walk's and one a worker that
// must be left before the workers take tables of their own.
constexpr long kRoomForOwnTables = 16;

}  // namespace

NameExaminer::NameExaminer(int jobs, ScanFiles& files, const MakeFileSystem& makeFiles,
                           DescriptorGate& gate, RecordSink& sink, Examination examination,
                           bool grows, MembersPlan* members)
    : jobs_(jobs),
      examination_(examination),
      grows_(grows),
      files_(files),
      makeFiles_(makeFiles),
      gate_(gate),
      sink_(sink),
      file_(files),
      members_(members) {
  if (members_ != nullptr) lines_.emplace(*members_, &sink_);
  files_.setBeforeWaiting([this] { beforeWaiting(); });
  // Refused a descriptor with none to wait for: a stream a worker parked
  // for a later name gives its descriptor back, as one thread would not yet
  // have opened it.
  files_.setOnStarved([this] { return pool_ && pool_->closeOneParked(files_); });
}

NameExaminer::~NameExaminer() {
  files_.setBeforeWaiting(nullptr);
  files_.setOnStarved(nullptr);
}

void NameExaminer::beforeWaiting() {
  // A list's read: the names given so far are decided first (the read
  // would wait anyway). A name's: the records before it are passed on.
  if (!examining_ && pool_) pool_->finish();
  sink_.flush();
}

bool NameExaminer::examine(std::string_view name, NameSource source, const WalkRoot* root) {
  if (jobs_ > 1) {
    if (ScanPool* const workers = pool()) return workers->give(name, source, root);
  }
  return take(examineOnThisThread(name, source, nullptr, root), name);
}

bool NameExaminer::take(const std::optional<ScanRecord>& record, std::string_view name) {
  const bool taken = sink_.take(record, name);
  // The member records held for it are out: their room is free.
  if (record && members_ != nullptr) members_->release(record->memberLines.size());
  return taken;
}

bool NameExaminer::finish() {
  if (pool_) return pool_->finish();
  return true;
}

std::optional<ScanRecord> NameExaminer::examineOnThisThread(std::string_view name,
                                                            NameSource source, ParkedStream* parked,
                                                            const WalkRoot* root) {
  struct Examining {
    bool& flag;
    explicit Examining(bool& set) : flag(set) { flag = true; }
    ~Examining() { flag = false; }
  } examining(examining_);
  return recordOfName(files_, file_, name, source, parked, root, examination_,
                      lines_ ? &*lines_ : nullptr);
}

std::size_t NameExaminer::mostWorkers(std::optional<long> left) const {
  const auto jobs = static_cast<std::size_t>(jobs_);
  if (!grows_) return jobs;
  // Half of the descriptors left beyond this thread's and the walk's may
  // be workers' files; the other half may hold streams parked for their
  // turn.
  std::size_t most = kMostJobs;
  if (left) most = std::min(most, static_cast<std::size_t>(std::max(0L, (*left - 4) / 2)));
  return std::max(most, jobs);
}

ScanPool* NameExaminer::pool() {
  if (jobs_ > 1 && !pool_) {
    // Kept for this thread (a list, the file it examines) and the walk (its
    // directory, a listing), and one for each worker's file: what is left
    // may hold streams parked for their turn. The workers take descriptor
    // tables of their own (their opens and closes then wait on no other
    // thread's) where that leaves ample room, beside the two sockets that
    // carry their parked streams here (standing leases of the gate): this
    // thread never needs those two to open what one thread would.
    const std::optional<long> left = descriptorsLeft();
    const bool ownTables = !left || *left >= kRoomForOwnTables + 4 + jobs_;
    gate_.setRoom(left, 4 + jobs_);
    pool_.emplace(jobs_, makeFiles_, gate_, static_cast<PoolOutcomes&>(*this), examination_,
                  mostWorkers(left), members_, ownTables ? &files_.beneath() : nullptr);
    if (pool_->started() == 0) {
      pool_.reset();
      jobs_ = 1;
    }
  }
  return pool_ ? &*pool_ : nullptr;
}

}  // namespace vorka
