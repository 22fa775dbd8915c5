#include "examine/stub_search.h"

namespace vorka {}  // namespace vorka
