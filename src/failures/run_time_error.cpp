#include "failures/run_time_error.h"

namespace vorka {

void raiseError(ErrorNumber errorNumber, RaiseSite site) { throw RunTimeError{errorNumber, site}; }

void raiseSystemError(ErrorNumber errorNumber, RaiseSite site, int systemError) {
  throw RunTimeError{errorNumber, site, systemError};
}

void raiseNameRefusal(const NameRefusal& refusal) {
  throw RunTimeError{ErrorNumber::BadFileName, RaiseSite::NameCheck, 0, refusal};
}

}  // namespace vorka
