#pragma once
// UTF-8 as the records see it: which bytes of a name form valid UTF-8
// sequences, and which of those a terminal shows as themselves. Pure
// functions.
#include <cstddef>
#include <string_view>

namespace vorka {

// The length (1 to 4) of the valid UTF-8 sequence that starts at text[at],
// or 0 when none starts there: a continuation byte out of place, an
// overlong form, a UTF-16 surrogate, a code point past U+10FFFF, or a
// sequence cut short. at must be less than text.size().
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// The code point of the valid UTF-8 sequence of length (1 to 4, as
// utf8SequenceLength gives it) that starts at text[at].
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t length);

// Whether the valid UTF-8 sequence of length at text[at] is a character a
// terminal shows as itself: printable ASCII, or a code point from U+0080 on
// for which isPrintableCodePoint (console/display_cells.h) holds. Not so a
// control character (C0, DEL, C1, which a terminal may take for the start
// of a control sequence), a format character (such as U+202E, which shows
// what follows backwards), a line or paragraph separator or a
// noncharacter.
bool isPrintableSequence(std::string_view text, std::size_t at, std::size_t length);

// Whether the whole of text is valid UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace vorka
