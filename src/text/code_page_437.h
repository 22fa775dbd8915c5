#pragma once
// Names stored on DOS in code page 437, as UTF-8 text. Pure.
#include <cstdint>
#include <span>
#include <string>

namespace vorka {

// Appends bytes, read as code page 437, to into as UTF-8: the bytes below
// 0x80 as ASCII (the controls stay controls, for the escapes to show), the
// bytes from 0x80 as the letters, signs and box drawings DOS showed.
void appendCodePage437AsUtf8(std::string& into, std::span<const std::uint8_t> bytes);

// The code point of a byte from 0x80 to 0xFF in code page 437.
char32_t codePage437HighCodePoint(std::uint8_t byte);

}  // namespace vorka
