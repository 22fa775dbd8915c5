#include "examine/arj_headers.h"

namespace vorka {}  // namespace vorka
