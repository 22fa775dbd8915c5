#pragma once
// UTF-8 as the records see it: which sequences of a name a terminal shows
// as themselves, and whether a name is valid UTF-8. The sequences come from
// the program's one decoder, utf8SequenceAt (console/utf8_sequence.h).
// Pure functions.
#include <string_view>

#include "console/utf8_sequence.h"

namespace vorka {

// Whether sequence, a valid one, is a character a terminal shows as itself:
// printable ASCII, or a code point from U+0080 on for which
// isPrintableCodePoint (console/display_cells.h) holds. Not so a control
// character (C0, DEL, C1, which a terminal may take for the start of a
// control sequence), a format character (such as U+202E, which shows what
// follows backwards), a line or paragraph separator or a noncharacter.
bool isPrintableSequence(const Utf8Sequence& sequence);

// Whether the whole of text is valid UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace vorka
