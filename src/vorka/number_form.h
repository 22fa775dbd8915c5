#pragma once
// The program's text form of a number: a sign character (a space for zero
// and positive values, '-' for negative ones), the decimal digits without
// leading zeros, and one trailing space.
#include <cstdint>
#include <string_view>

namespace vorka {

// Room for the longest form: "-2147483648 " is 12 bytes.
struct NumberForm {
  char bytes[12];
  std::uint8_t size;
  std::string_view view() const { return {bytes, size}; }
};

NumberForm numberForm(std::int32_t value);

}  // namespace vorka
