/*
 * Validates comma-separated settings from left to right, stopping at the first part that fails.
 * The loop cuts off one part at a time and tests it by its position; from the fifth part on, each
 * must be empty or an option, in any order and with repeats allowed. The caller learns only
 * whether the text passes, not which part failed.
 */
#include "rules/serial_settings.h"

#include <algorithm>
#include <cstdint>

#include "text/ascii_case.h"

namespace vorka {
namespace {

// Only text is raised, so upper must already be in capitals or its letters never match.
bool equalsIgnoringCase(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         std::equal(text.begin(), text.end(), upper.begin(),
                    [](char a, char b) { return asciiUpper(a) == b; });
}

bool isDigits(std::string_view text, std::size_t maxDigits) {
  return !text.empty() && text.size() <= maxDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isSpeed(std::string_view text) {
  static constexpr std::uint32_t kSpeeds[] = {
      50,     75,     110,     134,     150,     200,     300,     600,     1200,    1800,
      2400,   4800,   9600,    19200,   38400,   57600,   115200,  230400,  460800,  500000,
      576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000};
  // Seven digits reach the largest rate and keep value at most 9999999, so it cannot overflow.
  // Leading zeros use up the limit: 0009600 passes, 00009600 does not.
  if (!isDigits(text, 7)) return false;
  std::uint32_t value = 0;
  for (char c : text)
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return std::find(std::begin(kSpeeds), std::end(kSpeeds), value) != std::end(kSpeeds);
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
  return std::any_of(choices.begin(), choices.end(),
                     [&](std::string_view choice) { return equalsIgnoringCase(text, choice); });
}

bool isOption(std::string_view text) {
  if (isOneOf(text, {"RS", "LF", "PE", "ASC", "BIN"})) return true;
  if (text.size() < 2 || !isOneOf(text.substr(0, 2), {"CS", "DS", "CD", "OP", "RB", "TB"})) {
    return false;
  }
  const std::string_view number = text.substr(2);
  return number.empty() || isDigits(number, 5);
}

}  // namespace

bool isValidSerialSettings(std::string_view settings) {
  std::size_t index = 0;
  for (;;) {
    const std::size_t comma = settings.find(',');
    const std::string_view part = settings.substr(0, comma);
    bool valid = part.empty();
    if (!valid) {
      switch (index) {
        case 0:
          valid = isSpeed(part);
          break;
        case 1:
          valid = isOneOf(part, {"N", "E", "O", "S", "M"});
          break;
        case 2:
          valid = isOneOf(part, {"5", "6", "7", "8"});
          break;
        case 3:
          valid = isOneOf(part, {"1", "1.5", "2"});
          break;
        default:
          valid = isOption(part);
          break;
      }
    }
    if (!valid) return false;
    // Tested after the part, so the last one is checked too. "9600," goes round again with an
    // empty second part, which passes.
    if (comma == std::string_view::npos) return true;
    settings.remove_prefix(comma + 1);
    ++index;
  }
}

}  // namespace vorka
