#include "examine/zip_headers.h"

#include <gtest/gtest.h>
