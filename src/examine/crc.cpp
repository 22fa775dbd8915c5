#include "examine/crc.h"

namespace vorka {}  // namespace vorka
