#pragma once
// Which characters a terminal shows as themselves, and whether a text is
// valid UTF-8. The sequences come from the one decoder, utf8SequenceAt
// (text/utf8_sequence.h). Pure functions.
#include <string_view>

#include "text/utf8_sequence.h"

namespace vorka {

// Whether code point (decoded from valid UTF-8, U+0080 or above) is a
// printable character: not a C1 control, format character, line or
// paragraph separator or noncharacter.
bool isPrintableCodePoint(char32_t codePoint);

// Whether sequence, a valid one, is a character a terminal shows as itself:
// printable ASCII, or a code point from U+0080 on for which
// isPrintableCodePoint holds. Not so a control character (C0, DEL, C1,
// which a terminal may take for the start of a control sequence), a format
// character (such as U+202E, which shows what follows backwards), a line or
// paragraph separator or a noncharacter.
bool isPrintableSequence(const Utf8Sequence& sequence);

// Whether the whole of text is valid UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace vorka
