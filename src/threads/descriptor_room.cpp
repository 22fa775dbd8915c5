#include "threads/descriptor_room.h"

#include <sys/resource.h>

namespace vorka {
namespace {

constexpr long kTakenToBeOpen = 64;

}  // namespace

std::optional<long> descriptorsLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > 1'000'000) {
    return std::nullopt;
  }
  return static_cast<long>(limit.rlim_cur) - kTakenToBeOpen;
}

}  // namespace vorka
