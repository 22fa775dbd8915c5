#include "examine/stub_search.h"

#include <gtest/gtest.h>
