#include "formats/packed_input.h"

namespace vorka {

bool PackedInput::refill() {
  if (left_ == 0 || cut_) return false;
  const std::size_t count = left_ < kStretch ? static_cast<std::size_t>(left_) : kStretch;
  const std::span<const std::uint8_t> stretch = bytes_.at(next_, count);
  if (stretch.empty()) {
    cut_ = true;
    return false;
  }
  next_ += stretch.size();
  left_ -= stretch.size();
  if (stretch.size() < count) cut_ = true;
  at_ = stretch.data();
  end_ = stretch.data() + stretch.size();
  return true;
}

}  // namespace vorka
