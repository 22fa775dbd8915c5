/*
 * Checks that a number's text is a sign place, holding a space or a minus, then the digits and one
 * space.
 */
#include "vorka/number_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vorka {
namespace {

TEST(NumberForm, SignDigitsAndTrailingSpace) {
  const struct {
    // The lowest value matters because its magnitude, 2147483648, does not fit in this type.
    std::int32_t value;
    const char* form;
  } rows[] = {
      {0, " 0 "},
      {53, " 53 "},
      {-7, "-7 "},
      {76, " 76 "},
      {65535, " 65535 "},
      {std::numeric_limits<std::int32_t>::max(), " 2147483647 "},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648 "},
  };
  for (const auto& row : rows)
    EXPECT_EQ(numberForm(row.value).view(), row.form) << row.value;
}

}  // namespace
}  // namespace vorka
