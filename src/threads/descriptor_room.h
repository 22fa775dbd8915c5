#pragma once
// How many more descriptors the process may open under its limit
// (ulimit -n), reckoned once, before a run's threads start.

#include <optional>

namespace vorka {

// The soft descriptor limit less those taken to be open already; none when
// the limit is too large to matter (above a million, or unlimited). The
// open ones are not counted, which would take a listing of /proc and cost
// a run of one name a tenth of its time: a run starts with its three
// standard streams and seldom many more, and 64 are taken, so that the
// reckoning errs on the side of fewer.
std::optional<long> descriptorsLeft();

}  // namespace vorka
