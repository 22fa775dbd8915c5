#pragma once
// Decimal numbers a user types: digits only, of a bounded length. Pure.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorka {

// The value of digits: 1 to mostDigits decimal digits (at most 9, so that
// the value fits an int) and nothing else; none for anything else (empty,
// too long, a sign, a space).
constexpr std::optional<int> decimalOf(std::string_view digits, std::size_t mostDigits) {
  if (digits.empty() || digits.size() > mostDigits || mostDigits > 9) return std::nullopt;
  int value = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  return value;
}

}  // namespace vorka
