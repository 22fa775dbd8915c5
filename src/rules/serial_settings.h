#pragma once
// The settings that may follow COM1: or COM2:, comma-separated, each part
// optional (an empty part, or empty settings, are valid):
//   speed,parity,data bits,stop bits[,option]...
// speed: a standard rate from 50 to 4000000; parity: N, E, O, S or M;
// data bits: 5 to 8; stop bits: 1, 1.5 or 2; options: RS, LF, PE, ASC, BIN,
// and CS, DS, CD, OP, RB, TB each with an optional number of up to 5 digits.
// Letters are compared without regard to case.
#include <string_view>

namespace vorka {

bool isValidSerialSettings(std::string_view settings);

}  // namespace vorka
