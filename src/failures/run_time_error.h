#pragma once
// The one exception type of the program: a run-time failure, its error
// number and where it was raised, and what a report may say of its cause:
// the errno of the system's refusal it came from, or the name rule that
// refused the name. A failing service throws it through raiseError and its
// kin; the error trap is the one place that catches it.
#include "failures/error_number.h"
#include "failures/name_refusal.h"
#include "failures/raise_site.h"

namespace vorka {

struct RunTimeError {
  ErrorNumber errorNumber;
  RaiseSite site;
  // The errno of the refusal (an open, a read, the current directory) the
  // failure came from; 0 when it came from none.
  int systemError = 0;
  // Of a name the name rules refused (64 at RaiseSite::NameCheck): the
  // rule and the part; rule None for every other failure.
  NameRefusal refusal{};
};

// Reports a failure: throws RunTimeError{errorNumber, site}. Never returns.
[[noreturn]] void raiseError(ErrorNumber errorNumber, RaiseSite site);

// Reports a failure that the system's refusal with errno systemError
// caused. Never returns.
[[noreturn]] void raiseSystemError(ErrorNumber errorNumber, RaiseSite site, int systemError);

// Reports a name that the name rules refuse: error 64 at
// RaiseSite::NameCheck, with refusal. Never returns.
[[noreturn]] void raiseNameRefusal(const NameRefusal& refusal);

}  // namespace vorka
