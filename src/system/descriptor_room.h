#pragma once
// How many more descriptors the process may open under its limit
// (ulimit -n), counted once, before a run's threads start.

#include <optional>

namespace vorka {

// The soft descriptor limit less the descriptors open now; none when the
// limit is too large to matter (above a million, or unlimited) or the
// open ones cannot be counted. Lists /proc/self/fd, which takes one
// descriptor for the moment of the count.
std::optional<long> descriptorsLeft();

}  // namespace vorka
