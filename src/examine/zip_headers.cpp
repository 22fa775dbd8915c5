#include "examine/zip_headers.h"

namespace vorka {}  // namespace vorka
