#pragma once
// The one exception type of the program: a run-time failure and its error
// number. A failing service throws it through raiseError; the error trap is
// the one place that catches it.
#include <cstdint>

namespace vorka {

// Where a failure was raised: a fixed code per raising place, printed as
// "SSSS:OOOO" by the fatal report so that the same failure always prints the
// same address. The high half names the subsystem, the low half the place.
using RaiseSite = std::uint32_t;

struct RunTimeError {
  std::int16_t errorNumber;
  RaiseSite site;
};

// Reports a failure: throws RunTimeError{errorNumber, site}. Never returns.
[[noreturn]] void raiseError(std::int16_t errorNumber, RaiseSite site);

}  // namespace vorka
