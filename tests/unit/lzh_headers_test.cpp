#include "examine/lzh_headers.h"

#include <gtest/gtest.h>
