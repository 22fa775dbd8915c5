#pragma once
// The one exception type of the program: a run-time failure, its error
// number and where it was raised. A failing service throws it through
// raiseError; the error trap is the one place that catches it.
#include "examine/error_number.h"
#include "examine/raise_site.h"

namespace vorka {

struct RunTimeError {
  ErrorNumber errorNumber;
  RaiseSite site;
};

// Reports a failure: throws RunTimeError{errorNumber, site}. Never returns.
[[noreturn]] void raiseError(ErrorNumber errorNumber, RaiseSite site);

}  // namespace vorka
