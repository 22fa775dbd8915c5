#include "examine/arc_headers.h"

#include <gtest/gtest.h>
