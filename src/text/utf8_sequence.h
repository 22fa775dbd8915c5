#pragma once
// Decoding UTF-8, one sequence at a time: the one decoder of the program,
// for the console's cells and for vorka-scan's records. Pure.
#include <cstddef>
#include <string_view>

namespace vorka {

struct Utf8Sequence {
  std::size_t length;  // 1 to 4; 0 when no valid sequence starts there
  char32_t codePoint;  // the code point it encodes (0 when length is 0)
};

// The valid, shortest-form UTF-8 sequence that starts at text[at]: not a
// continuation byte out of place, an overlong form, a UTF-16 surrogate, a
// code point past U+10FFFF or a sequence cut short. An ASCII byte is a
// sequence of length 1. Requires at < text.size().
Utf8Sequence utf8SequenceAt(std::string_view text, std::size_t at);

}  // namespace vorka
