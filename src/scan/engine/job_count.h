#pragma once
// The bound on the threads that examine names at once.

namespace vorka {

// The most threads -j may ask for, and the most a growing pool grows to.
inline constexpr int kMostJobs = 256;

}  // namespace vorka
