#pragma once
// The name as the default record form writes it: always one line, and no
// byte of it that a terminal would act on or show other than as a
// printable character. Pure.
#include <string>
#include <string_view>

namespace vorka {

// Appends name to into with C-style escapes: a backslash as \\, a tab as
// \t, a line feed as \n, and as \ooo (three octal digits) every other byte
// below 0x20, DEL (0x7F), each byte of a valid UTF-8 sequence that is not
// printable (isPrintableSequence: C1 controls, format characters such as
// U+202E and U+200B, U+2028 and U+2029, noncharacters such as U+FFFE) and
// every byte that is not part of a valid UTF-8 sequence. Every other byte
// is written as it is, so printable UTF-8 text stays readable, no
// character written can reorder or break the text around it, and the
// escapes decode back to the exact bytes of name.
void appendEscapedName(std::string& into, std::string_view name);

}  // namespace vorka
