#pragma once
// How many screen columns (cells) a character takes on a terminal: the one
// table of widths, for vorka's console and vorka-scan's progress line. Pure.
#include <cstdint>

namespace vorka {

// The screen columns a printable code point (isPrintableCodePoint, or
// printable ASCII) takes: 0 for a combining mark and the other characters
// that join the one before, 2 for an East Asian wide or fullwidth
// character, else 1.
std::uint8_t codePointWidth(char32_t codePoint);

}  // namespace vorka
