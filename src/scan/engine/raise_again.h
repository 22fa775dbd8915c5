#pragma once
// A failure raised on another thread, raised again on the run's own: the
// pool's worker's, the walk's.
#include "failures/run_time_error.h"

namespace vorka {

// Throws failure again as it was raised, its error number, site, errno and
// refusal whole. Never returns.
[[noreturn]] inline void raiseAgain(const RunTimeError& failure) { throw failure; }

}  // namespace vorka
