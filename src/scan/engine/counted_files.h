#pragma once
// The descriptors of one thread's opens and listings: each taken through
// the run's gate, and, on the run's own thread, one asked back from a
// parked stream when none is to be waited for.
#include <cerrno>
#include <functional>
#include <utility>

#include "scan/engine/descriptor_gate.h"
#include "system/file_system.h"

namespace vorka {

class CountedFiles {
 public:
  // Through gate (none: a run of one thread, which has nothing to count
  // its descriptors against); asksWhenStarved on the run's own thread.
  CountedFiles(DescriptorGate* gate, bool asksWhenStarved)
      : gate_(gate), asksWhenStarved_(asksWhenStarved) {}

  // Called when an open or a listing is refused for want of descriptors
  // (EMFILE, ENFILE) with none to wait for, where asksWhenStarved: true
  // when it closed one (a parked stream), and the attempt is then made
  // again.
  void setOnStarved(std::function<bool()> closeOne) { onStarved_ = std::move(closeOne); }
  // The gate, none for a run of one thread.
  DescriptorGate* gate() const { return gate_; }

  // Takes a descriptor by attempt (a call that answers 0 or an errno)
  // into lease, through the gate when there is one (as
  // DescriptorGate::take), asking onStarved for one when none is to be
  // waited for. 0 or the refusal that stands.
  template <typename Attempt>
  int take(DescriptorLease& lease, Attempt attempt) {
    if (gate_ == nullptr) return attempt();
    for (;;) {
      const int error = gate_->take(lease, attempt);
      if (error != EMFILE && error != ENFILE) return error;
      if (!asksWhenStarved_ || !onStarved_ || !onStarved_()) return error;
    }
  }
  // Opens by open (a call of the system's that answers an OpenAnswer)
  // through take, into lease.
  template <typename OpenCall>
  OpenAnswer open(DescriptorLease& lease, OpenCall open) {
    OpenAnswer answer;
    take(lease, [&] {
      answer = open();
      return answer.handle >= 0 ? 0 : answer.error;
    });
    return answer;
  }

 private:
  DescriptorGate* gate_;
  bool asksWhenStarved_;
  std::function<bool()> onStarved_;
};

}  // namespace vorka
