#pragma once
// What may reach a terminal from the program: printable UTF-8 characters,
// the CR and LF of line ends (a terminal's own line discipline may add a
// CR), bells, and (when escapes are allowed) the writer's own
// SGR colour and cursor sequences. Nothing else: no C0 or C1 control, no
// DEL, no byte that is not part of valid UTF-8 of a printable character.
#include <cstddef>
#include <string_view>

namespace vorka::testing {

// The position of the first byte of bytes that may not reach a terminal,
// or bytes.size() when there is none.
std::size_t firstUnsafeByte(std::string_view bytes, bool escapes);

// Whether every byte of bytes may reach a terminal.
inline bool onlyTerminalSafe(std::string_view bytes, bool escapes = true) {
  return firstUnsafeByte(bytes, escapes) == bytes.size();
}

}  // namespace vorka::testing
