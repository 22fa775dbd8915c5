#pragma once
// JSON text for the records of --json: strings as RFC 8259 has them, and
// base64 for the exact bytes of a name that is not valid UTF-8. Pure.
#include <string>
#include <string_view>

namespace vorka {

// Appends text to into as a quoted JSON string. A quotation mark and a
// backslash are escaped, and so is every character that is not printable
// (isPrintableSequence: controls below 0x20, DEL, C1 controls, format
// characters, line and paragraph separators, noncharacters): as its short
// form (\b \f \n \r \t) or \uXXXX, a code point past U+FFFF as a
// surrogate pair \uXXXX\uXXXX. So no such character reaches a terminal
// raw, and the escapes decode back to the same code points. Each byte that
// is not part of a valid UTF-8 sequence becomes U+FFFD: the string is
// always valid UTF-8, but such a name needs appendBase64 to be carried
// without loss.
void appendJsonString(std::string& into, std::string_view text);

// Appends bytes to into in base64 (RFC 4648, the standard alphabet, padded
// with '=').
void appendBase64(std::string& into, std::string_view bytes);

}  // namespace vorka
