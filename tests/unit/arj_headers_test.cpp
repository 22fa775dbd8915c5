#include "examine/arj_headers.h"

#include <gtest/gtest.h>
