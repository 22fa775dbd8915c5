#pragma once
// The names of a run in flight, in the order they were given, and what the
// workers made of each: the order of the records apart from the threads.
// One thread (the giver) gives names at the end and passes them on from the
// front; any thread (a worker) takes the next name given and not yet taken,
// and decides its slot. Memory is bounded by the window, not by the length
// of the list.
//
// Who may touch what:
//   given_, taken_      atomics: the giver stores given_, workers take by
//                       compare-and-swap on taken_;
//   passed_, pieces_    the giver's alone;
//   a slot's name       written by the giver before given_ counts it, read
//                       by the worker that took it;
//   its record, parked  written by that worker before it stores the state,
//                       read by the giver once it has loaded the state.
// A slot is used again only for the name kSize later, once the giver has
// passed it on: its worker stored its state last and touches it no more.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "scan/engine/name_record.h"
#include "scan/engine/scan_files.h"
#include "scan/record/scan_record.h"
#include "threads/thread_footprint.h"

namespace vorka {

// A name to examine, and where it came from.
struct ScanName {
  std::string name;
  NameSource source = NameSource::Given;
  const WalkRoot* root = nullptr;  // a walk entry's walk, open until its records are passed on
};

// What has become of a name given.
enum class SlotState : std::uint8_t {
  Waiting,   // given, and not yet decided
  Decided,   // its record is there (none: a walk entry that is no regular file any more)
  Parked,    // a stream whose turn has not come: the giver reads it in its turn
  Deferred,  // no descriptor could be had: the giver examines it in its turn
};

struct WindowSlot {
  ScanName name;
  std::optional<ScanRecord> record;
  // Held apart: streams are rare among names, and the window's memory is
  // its slots times 16,384.
  std::unique_ptr<ParkedStream> parked;
  std::atomic<SlotState> state{SlotState::Waiting};
};

class OrderedWindow {
 public:
  // The most names in flight: given, and not yet passed on. The leading
  // record holds the window back while its worker is held up (a slow open,
  // a thread taken off its CPU), so the window is wide enough for the other
  // workers to go on meanwhile: with 4,096 they ran out of names and slept
  // a fifth of the time at 8 threads over 100,000 files.
  static constexpr std::size_t kSize = 16384;

  // The giver's. Whether kSize names are in flight.
  bool full() const { return given_.load() - passed_ >= kSize; }
  // Gives name at the end (not full()): a worker may take it from now on.
  void give(std::string_view name, NameSource source, const WalkRoot* root = nullptr);
  // Whether a name given has not been passed on.
  bool anyInFlight() const { return passed_ < given_.load(); }
  // The number of the first name not passed on, and its slot (anyInFlight()).
  std::size_t leadingNumber() const { return passed_; }
  WindowSlot& leading() { return slot(passed_); }
  // The leading name is passed on: its slot may be used again.
  void passLeading() { ++passed_; }
  // How many names have been given so far.
  std::size_t givenCount() const { return given_.load(); }
  // How many names given no worker has taken yet.
  std::size_t untaken() const { return given_.load() - taken_.load(); }

  // Any thread's. Takes the next name given that no worker has taken: its
  // number, or none when every name given is taken.
  std::optional<std::size_t> take();
  // Whether a name given waits that no worker has taken.
  bool anyUntaken() const { return taken_.load() < given_.load(); }
  // The slot of name number at (given, not yet passed on).
  WindowSlot& slot(std::size_t at) { return pieces_[at % kSize / kPiece][at % kPiece]; }

 private:
  // The slots, in pieces made by the giver as the names first reach them:
  // a short list costs no more memory than it uses.
  static constexpr std::size_t kPiece = 1024;
  static_assert(kSize % kPiece == 0);
  std::unique_ptr<WindowSlot[]> pieces_[kSize / kPiece];
  std::atomic<std::size_t> given_{0};  // names given so far
  std::atomic<std::size_t> taken_{0};  // the next name a worker takes
  std::size_t passed_ = 0;             // names passed on so far
};

// The room a thread leaves for the run's window holds the window when full.
static_assert(OrderedWindow::kSize * sizeof(WindowSlot) <= kWindowRoomBytes,
              "the window, full, fits in the room kept for it beside each thread");

}  // namespace vorka
