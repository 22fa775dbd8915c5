#include "console/run_time_error.h"

namespace vorka {

void raiseError(std::int16_t errorNumber, RaiseSite site) {
  throw RunTimeError{errorNumber, site};
}

}  // namespace vorka
