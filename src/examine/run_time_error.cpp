#include "examine/run_time_error.h"

namespace vorka {

void raiseError(ErrorNumber errorNumber, RaiseSite site) { throw RunTimeError{errorNumber, site}; }

}  // namespace vorka
