#pragma once
// The mechanism of every message: a list of fragments and its printer. Each
// fragment optionally changes the colour, then writes its text, a value of
// the run (the name, or a number), and a line end when it says so. The
// program's own messages are in program_messages.h.
#include <cstdint>
#include <span>
#include <string_view>

namespace vorka {

class ConsoleWriter;

inline constexpr std::int8_t kKeepColour = -1;

enum class Slot : std::uint8_t {
  Text,         // the fragment's own text
  Name,         // commandText
  ErrorNumber,  // the failure's error number, in number form
  ErrorLine,    // the error line, in number form
};

struct Fragment {
  std::int8_t colour;  // kKeepColour keeps the colour in force
  std::string_view text;
  bool lineEnd = false;
  Slot slot = Slot::Text;
};

using Message = std::span<const Fragment>;

// The values that a message's slots stand for in this run.
struct MessageValues {
  std::string_view name;
  std::int32_t errorNumber = 0;
  std::int32_t errorLine = 0;
};

// Writes message through writer, fragment by fragment.
void printMessage(ConsoleWriter& writer, Message message, const MessageValues& values);

}  // namespace vorka
