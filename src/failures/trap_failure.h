#pragma once
// The one catch of a run-time failure: a step runs, and the failure it
// raised, if any, is its answer. Memory that cannot be had (std::bad_alloc
// from the library) is the failure "Out of memory", 7.
#include <new>
#include <optional>

#include "failures/run_time_error.h"

namespace vorka {

// The failure that memory which cannot be had is taken for.
inline constexpr RunTimeError kOutOfMemory{ErrorNumber::OutOfMemory, RaiseSite::MemoryExhausted};

// Runs step. Returns the failure it raised, or none when it returned. The
// only catch of the program: every run-time failure ends its step here.
template <typename Step>
std::optional<RunTimeError> trapFailure(Step step) {
  try {
    step();
  } catch (const RunTimeError& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return std::nullopt;
}

}  // namespace vorka
