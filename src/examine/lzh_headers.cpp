#include "examine/lzh_headers.h"

namespace vorka {}  // namespace vorka
