#include "examine/arc_headers.h"

namespace vorka {}  // namespace vorka
