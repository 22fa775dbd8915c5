#include "scan/names/listings_ahead.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "failures/trap_failure.h"
#include "scan/engine/scan_files.h"
#include "threads/thread_start.h"

namespace vorka {

ListingsAhead::ListingsAhead(FileSystem& system, DescriptorGate& gate, const WalkRoot& root,
                             bool withDevice)
    : system_(system), gate_(gate), root_(root), withDevice_(withDevice) {
  listers_.reserve(kListers);  // before any starts: none left unjoined
}

ListingsAhead::~ListingsAhead() {
  {
    const MutexLock hold(lock_);
    stopping_ = true;
  }
  asked_.notify_all();
  for (std::thread& lister : listers_)
    lister.join();
}

bool ListingsAhead::ask(const std::string& relative) {
  std::size_t outstanding = 0;
  {
    const MutexLock hold(lock_);
    if (jobs_.size() >= kMostAhead || heldEntries_ >= kMostHeldEntries) return false;
    outstanding = jobs_.size();
  }
  if (listers_.size() <= outstanding && listers_.size() < kListers && !noMoreThreads_) {
    std::thread lister;
    if (startThread(lister, [this] { list(); })) {
      listers_.push_back(std::move(lister));  // into the room reserved: it cannot throw
    } else {
      noMoreThreads_ = true;
    }
  }
  if (listers_.empty()) return false;
  {
    const MutexLock hold(lock_);
    jobs_.emplace_back();
    jobs_.back().relative = relative;
  }
  asked_.notify_one();
  return true;
}

std::optional<int> ListingsAhead::take(const std::string& relative, DirectoryListing& into) {
  const MutexLock hold(lock_);
  const auto job = std::find_if(jobs_.begin(), jobs_.end(),
                                [&](const Job& each) { return each.relative == relative; });
  if (job == jobs_.end()) return std::nullopt;
  while (job->state == JobState::Asked || job->state == JobState::Making)
    made_.wait(lock_);
  std::optional<int> answer;
  if (job->state == JobState::Made) {
    heldEntries_ -= job->listing.size();
    into = std::move(job->listing);
    answer = job->error;
  }
  jobs_.erase(job);
  return answer;
}

void ListingsAhead::list() {
  std::optional<ScanFiles> files;
  whileStarting(gate_, [&] {
    if (trapFailure([&] { files.emplace(system_, &gate_, StreamRule::Wait); })) files.reset();
  });
  for (;;) {
    Job* job = nullptr;
    {
      const MutexLock hold(lock_);
      for (;;) {
        if (stopping_) return;
        const auto asked = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& each) {
          return each.state == JobState::Asked;
        });
        if (asked != jobs_.end()) {
          job = &*asked;
          break;
        }
        asked_.wait(lock_);
      }
      job->state = JobState::Making;
    }
    // The job stays in the list, and is the lister's alone, until Made:
    // the walk takes it only then.
    DirectoryListing listing;
    int error = 0;
    const bool failed = !files || trapFailure([&] {
      error =
          files->listDirectoryBeneath(root_.handle, job->relative.c_str(), listing, withDevice_);
      if (error == 0) listing.sortByName();
    }) || error == EMFILE ||
                        error == ENFILE || error == ENOMEM;
    // Refused for want of descriptors or memory here, where the walk holds
    // some too: the walk lists it itself, in its turn, as one thread would.
    {
      const MutexLock hold(lock_);
      if (failed) {
        job->state = JobState::Failed;
      } else {
        job->state = JobState::Made;
        job->error = error;
        heldEntries_ += listing.size();
        job->listing = std::move(listing);
      }
    }
    made_.notify_all();
  }
}

}  // namespace vorka
