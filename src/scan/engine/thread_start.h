#pragma once
// Starting a thread, where none to be had is no failure of the run.
#include <system_error>
#include <thread>
#include <utility>

#include "failures/trap_failure.h"
#include "system/thread_footprint.h"

namespace vorka {

// Starts body on a new thread, held in into. False, and into untouched,
// when no thread, or no memory for one, can be had, or when its stack would
// leave the run too little address space to grow into (ulimit -v): the
// caller then does the work with the threads it has, or itself, as one
// thread would under the same limit.
template <typename Body>
bool startThread(std::thread& into, Body body) {
  if (!roomForAnotherThread()) return false;
  try {
    return !trapFailure([&] { into = std::thread(std::move(body)); });
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace vorka
