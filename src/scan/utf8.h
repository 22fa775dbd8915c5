#pragma once
// UTF-8 as the records see it: which bytes of a name form valid UTF-8
// sequences. Pure functions.
#include <cstddef>
#include <string_view>

namespace vorka {

// The length (1 to 4) of the valid UTF-8 sequence that starts at text[at],
// or 0 when none starts there: a continuation byte out of place, an
// overlong form, a UTF-16 surrogate, a code point past U+10FFFF, or a
// sequence cut short. at must be less than text.size().
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// Whether the sequence of length 2 at text[at] is a C1 control character
// (U+0080 to U+009F), which a terminal may take for the start of a control
// sequence.
bool isC1Control(std::string_view text, std::size_t at, std::size_t length);

// Whether the whole of text is valid UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace vorka
