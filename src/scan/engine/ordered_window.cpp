#include "scan/engine/ordered_window.h"

namespace vorka {

void OrderedWindow::give(std::string_view name, NameSource source, const WalkRoot* root) {
  const std::size_t at = given_.load();
  std::unique_ptr<WindowSlot[]>& piece = pieces_[at % kSize / kPiece];
  if (!piece) piece.reset(new WindowSlot[kPiece]);
  // The slot's last name was passed on: no worker uses it.
  WindowSlot& slot = this->slot(at);
  slot.name.name.assign(name);
  slot.name.source = source;
  slot.name.root = root;
  slot.record.reset();
  slot.parked.reset();
  slot.state.store(SlotState::Waiting, std::memory_order_relaxed);
  given_.store(at + 1);  // publishes the slot to the worker that takes it
}

std::optional<std::size_t> OrderedWindow::take() {
  std::size_t at = taken_.load();
  while (at < given_.load()) {
    if (taken_.compare_exchange_weak(at, at + 1)) return at;
  }
  return std::nullopt;
}

}  // namespace vorka
