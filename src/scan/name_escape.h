#pragma once
// The name as the default record form writes it: always one line, and no
// byte of it that a terminal would act on. Pure.
#include <string>
#include <string_view>

namespace vorka {

// Appends name to into with C-style escapes: a backslash as \\, a tab as
// \t, a line feed as \n, and as \ooo (three octal digits) every other byte
// below 0x20, DEL (0x7F), both bytes of a C1 control character (U+0080 to
// U+009F) and every byte that is not part of a valid UTF-8 sequence. Every
// other byte is written as it is, so valid UTF-8 text stays readable and
// the escapes decode back to the exact bytes of name.
void appendEscapedName(std::string& into, std::string_view name);

}  // namespace vorka
