#include "scan/engine/descriptor_gate.h"

namespace vorka {

DescriptorLease& DescriptorLease::operator=(DescriptorLease&& other) noexcept {
  if (this != &other) {
    letGo();
    gate_ = std::exchange(other.gate_, nullptr);
    standing_ = std::exchange(other.standing_, false);
  }
  return *this;
}

void DescriptorLease::letGo() {
  DescriptorGate* const gate = std::exchange(gate_, nullptr);
  if (gate == nullptr) return;
  if (standing_) {
    gate->standing_.fetch_sub(1);
    // A standing lease was waited for by no one: its end wakes no one.
  } else {
    gate->endPassing();
  }
  standing_ = false;
}

void DescriptorLease::stand() {
  if (gate_ == nullptr || standing_) return;
  standing_ = true;
  gate_->standing_.fetch_add(1);
  gate_->endPassing();  // a thread waiting for it stops waiting
}

void DescriptorLease::pass() {
  if (gate_ == nullptr || !standing_) return;
  standing_ = false;
  gate_->addPassing();
  gate_->standing_.fetch_sub(1);
}

void DescriptorGate::settleStanding() {
  standing_.fetch_add(1);
  endPassing();  // a thread waiting for it stops waiting
}

DescriptorLease DescriptorGate::hold() {
  DescriptorLease lease;
  addPassing();
  lease.gate_ = this;
  return lease;
}

void DescriptorGate::endPassing() {
  ends_.fetch_add(1);
  passing_.fetch_sub(1);
  wakeWaiters();
}

void DescriptorGate::dropAttempt() {
  passing_.fetch_sub(1);
  wakeWaiters();
}

bool DescriptorGate::awaitEnd(std::uint64_t endsBefore) {
  const auto settled = [&] { return ends_.load() != endsBefore || passing_.load() == 0; };
  waiting_.fetch_add(1);
  if (!settled()) {
    const MutexLock hold(lock_);
    while (!settled())
      leaseEnded_.wait(lock_);
  }
  waiting_.fetch_sub(1);
  return ends_.load() != endsBefore;
}

void DescriptorGate::wakeWaiters() {
  if (waiting_.load() == 0) return;
  // Taken and let go before the notice: a waiter that has read the counts
  // under lock_ is then asleep on leaseEnded_, and is woken.
  { const MutexLock hold(lock_); }
  leaseEnded_.notify_all();
}

}  // namespace vorka
