#pragma once
// Starting a thread, where none to be had is no failure of the run.
#include <system_error>
#include <thread>
#include <utility>

#include "examine/trap_failure.h"

namespace vorka {

// Starts body on a new thread, held in into. False, and into untouched,
// when no thread, or no memory for one, can be had: the caller then does
// the work with the threads it has, or itself.
template <typename Body>
bool startThread(std::thread& into, Body body) {
  try {
    return !trapFailure([&] { into = std::thread(std::move(body)); });
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace vorka
