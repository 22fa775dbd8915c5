#include "scan/engine/scan_pool.h"

#include <algorithm>
#include <utility>

#include "examine/header_probe.h"
#include "failures/trap_failure.h"
#include "scan/engine/raise_again.h"
#include "threads/thread_start.h"

namespace vorka {

ScanPool::ScanPool(int workers, const MakeFileSystem& makeFiles, DescriptorGate& gate,
                   PoolOutcomes& outcomes, Examination examination, std::size_t mostWorkers,
                   MembersPlan* members, FileSystem* handOverHere)
    : makeFiles_(makeFiles),
      gate_(gate),
      outcomes_(outcomes),
      examination_(examination),
      members_(members) {
  maxWorkers_ = static_cast<std::size_t>(workers);
  firstWorkers_ = maxWorkers_;
  mostWorkers_ = std::max(mostWorkers, maxWorkers_);
  grows_ = mostWorkers_ > maxWorkers_;
  threads_.reserve(mostWorkers_);  // before any starts: none left unjoined
  if (handOverHere != nullptr) makeHandOver(*handOverHere);
  startWorker();
}

void ScanPool::makeHandOver(FileSystem& here) {
  int ends[2] = {-1, -1};
  // Two standing descriptors of this thread's table; with none to spare
  // (or no such sockets), the workers share it.
  for (DescriptorLease& lease : handOverLeases_) {
    const int error = gate_.take(lease, [] { return 0; });
    if (error != 0) return;
    lease.stand();
  }
  if (here.makeHandOver(ends) != 0) {
    for (DescriptorLease& lease : handOverLeases_)
      lease.letGo();
    return;
  }
  giverSystem_ = &here;
  giverEnd_ = ends[0];
  workersEnd_ = ends[1];
}

void ScanPool::takeHandedOver() {
  while (handOversTaken_ < handOversSent_.load()) {
    std::uint64_t tag = 0;
    const int handle = giverSystem_->takeHandedOver(giverEnd_, tag);
    if (handle == -EAGAIN) return;
    ++handOversTaken_;
    handOverRoom_.fetch_add(1);
    handedOver_[tag] = handle;  // below 0: lost on the way
  }
}

bool ScanPool::claimHandedOver(ParkedStream& parked, std::size_t at) {
  if (!parked.handedOver) return true;
  // Its worker sent it before it stored the slot's state: it is there.
  takeHandedOver();
  const auto found = handedOver_.find(at);
  if (found == handedOver_.end() || found->second < 0) {
    if (found != handedOver_.end()) handedOver_.erase(found);
    return false;
  }
  parked.handle = found->second;
  parked.handedOver = false;
  handedOver_.erase(found);
  return true;
}

ScanPool::~ScanPool() {
  {
    const MutexLock hold(lock_);
    stopping_ = true;
  }
  namesGiven_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
  if (giverEnd_ < 0) return;
  // Streams handed over and not claimed (the run stopped early) are closed,
  // and so, with the sockets, those still on the way.
  takeHandedOver();
  for (const auto& [tag, handle] : handedOver_) {
    if (handle >= 0) giverSystem_->close(handle);
  }
  giverSystem_->close(giverEnd_);
  giverSystem_->close(workersEnd_);
}

void ScanPool::startWorker() {
  if (threads_.size() >= maxWorkers_) return;
  std::thread worker;
  // The workers first asked for take tables of their own; those the pool
  // grows by, for storage that keeps them waiting, share this thread's.
  const bool ownTable = threads_.size() < firstWorkers_;
  if (!startThread(worker, [this, ownTable] { work(ownTable); })) {
    maxWorkers_ = threads_.size();  // fewer do the work, and no more are tried
    noMoreThreads_ = true;
    return;
  }
  threads_.push_back(std::move(worker));  // into the room reserved: it cannot throw
}

void ScanPool::work(bool ownTable) {
  const std::optional<RunTimeError> raised = trapFailure([&] {
    // Until the worker is ready, it counts as holding a descriptor.
    // With a table of its own, its descriptors are counted in a gate of
    // their own (outliving its files); a stream it parks, in this pool's.
    DescriptorGate ownGate;
    std::unique_ptr<FileSystem> system;
    std::optional<ScanFiles> files;
    whileStarting(gate_, [&] {
      system = makeFiles_();
      const bool own = ownTable && workersEnd_ >= 0 && system->takeOwnTable(workersEnd_);
      files.emplace(*system, own ? &ownGate : &gate_, StreamRule::Park);
      if (own) files->handOverTo({workersEnd_, &gate_, &handOverRoom_, &handOversSent_});
    });
    OpenFile file(*files);
    examineNames(*files, file);
  });
  if (!raised) return;
  {
    const MutexLock hold(lock_);
    if (!failure_) failure_ = raised;
    failed_.store(true);
  }
  leadingDecided_.notify_one();
}

void ScanPool::examineNames(ScanFiles& files, OpenFile& file) {
  // A pool that may grow samples a worker's first examination, each one
  // after a sample that waited, and else one in kSampleEvery: two calls to
  // the kernel for so many names where files answer at once, and on slow
  // storage a judgement within the first examinations.
  constexpr std::uint64_t kSampleEvery = 8;
  const bool sampling = grows_;
  std::uint64_t examined = 0;
  bool sampleNext = true;
  std::optional<MemberLines> lines;
  if (members_ != nullptr) lines.emplace(*members_, nullptr);
  while (const std::optional<std::size_t> at = awaitName()) {
    WindowSlot& slot = window_.slot(*at);
    const bool sampled = sampling && (sampleNext || examined % kSampleEvery == 0);
    ++examined;
    const WaitingGauge::Start start = sampled ? WaitingGauge::begin() : WaitingGauge::Start{};
    files.tagNext(*at);
    slot.record = recordOfName(files, file, slot.name.name, slot.name.source, nullptr,
                               slot.name.root, examination_, lines ? &*lines : nullptr);
    if (sampled) sampleNext = gauge_.end(start);
    SlotState state = SlotState::Decided;
    if (files.deferred()) {
      state = SlotState::Deferred;
    } else if (lines && lines->givenBack()) {
      slot.record.reset();
      state = SlotState::Deferred;
    } else if (files.parked()) {
      slot.parked = std::make_unique<ParkedStream>(*files.takeParked());
      state = SlotState::Parked;
    }
    slot.state.store(state);  // the slot is the giver's from here on
    // A parked stream's lease counts as standing only now, once the giver
    // can find the stream: a thread refused meanwhile waits for it.
    if (state == SlotState::Parked) gate_.settleStanding();
    // Only the record the giver waits for wakes it: the others it finds
    // decided when it comes to them.
    if (giverWaitsFor_.load() == *at) {
      const MutexLock hold(lock_);
      leadingDecided_.notify_one();
    }
  }
}

std::optional<std::size_t> ScanPool::awaitName() {
  // Any worker may take the next name, so one wake-up a name is enough.
  for (;;) {
    if (const std::optional<std::size_t> at = window_.take()) return at;
    const MutexLock hold(lock_);
    ++workersWaiting_;
    while (!window_.anyUntaken() && !stopping_)
      namesGiven_.wait(lock_);
    --workersWaiting_;
    if (!window_.anyUntaken()) return std::nullopt;  // the pool stops
  }
}

bool ScanPool::give(std::string_view name, NameSource source, const WalkRoot* root) {
  if (refused_) return false;
  while (window_.full()) {
    if (!passLeading()) return false;
  }
  window_.give(name, source, root);
  // One more worker when names wait that none has taken: a short list
  // starts no more threads than it keeps busy.
  if (window_.untaken() >= 2) {
    growWhileWaiting();
    startWorker();
  }
  if (workersWaiting_.load() > 0) {
    const MutexLock hold(lock_);
    namesGiven_.notify_one();
  }
  return passDecided();
}

void ScanPool::growWhileWaiting() {
  if (noMoreThreads_ || threads_.size() < maxWorkers_ || maxWorkers_ >= mostWorkers_) return;
  const std::uint64_t factor = gauge_.growthFactor();
  if (factor <= 1) return;
  maxWorkers_ = std::min(static_cast<std::size_t>(factor) * maxWorkers_, mostWorkers_);
  // The new workers start at once, as many as names wait for them.
  for (std::size_t more = std::min(maxWorkers_ - threads_.size(), window_.untaken()); more > 0;
       --more) {
    startWorker();
  }
}

bool ScanPool::finish() {
  while (!refused_ && window_.anyInFlight())
    passLeading();
  return !refused_;
}

bool ScanPool::passDecided() {
  // Streams handed over come into this table as they are sent, as they
  // would be in it had the worker shared it.
  if (handOversTaken_ < handOversSent_.load()) takeHandedOver();
  while (!refused_ && window_.anyInFlight() &&
         window_.leading().state.load() != SlotState::Waiting) {
    passOn(window_.leading());
  }
  return !refused_;
}

bool ScanPool::passLeading() {
  WindowSlot& slot = window_.leading();
  if (slot.state.load() == SlotState::Waiting) {
    // Names given before the workers' first samples are judged here, while
    // the giver waits for them.
    if (window_.untaken() >= 2) growWhileWaiting();
    giverWaitsFor_.store(window_.leadingNumber());
    {
      const MutexLock hold(lock_);
      while (slot.state.load() == SlotState::Waiting && !failed_.load()) {
        leadingDecided_.wait(lock_);
      }
    }
    giverWaitsFor_.store(kNobody);
    if (slot.state.load() == SlotState::Waiting) {
      const MutexLock hold(lock_);
      raiseAgain(*failure_);
    }
  }
  passOn(slot);
  return passDecided();
}

bool ScanPool::closeOneParked(ScanFiles& files) {
  // A slot's state is Parked only once its worker is done with it: from
  // then on it is the giver's.
  for (std::size_t at = window_.givenCount(); at-- > window_.leadingNumber() + 1;) {
    WindowSlot& slot = window_.slot(at);
    if (slot.state.load() != SlotState::Parked || !slot.parked) continue;
    if (!claimHandedOver(*slot.parked, at)) {
      slot.parked.reset();  // lost on the way: examined afresh in its turn
      slot.state.store(SlotState::Deferred);
      return true;
    }
    if (files.closeIfUntouched(*slot.parked)) {
      slot.parked.reset();
      slot.state.store(SlotState::Deferred);
      return true;
    }
  }
  return false;
}

bool ScanPool::passOn(WindowSlot& slot) {
  const SlotState state = slot.state.load();
  if (state == SlotState::Parked && slot.parked &&
      !claimHandedOver(*slot.parked, window_.leadingNumber())) {
    slot.parked.reset();  // lost on the way: examined afresh
  }
  if (state == SlotState::Parked || state == SlotState::Deferred) {
    slot.record = outcomes_.examineHere(slot.name, slot.parked.get());
    slot.parked.reset();
  }
  window_.passLeading();
  if (!outcomes_.take(slot.record, slot.name.name)) refused_ = true;
  return !refused_;
}

}  // namespace vorka
