#pragma once
// How many processors this process may run on: a raw fact of the machine.
namespace vorka {

// The processors in this process's affinity mask (what `taskset` or a
// container's CPU set allows), at least 1.
int processorsAvailable();

}  // namespace vorka
