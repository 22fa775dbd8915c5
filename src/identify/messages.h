#pragma once
// Every text of the program, as tables of fragments in code page 437.
#include <cstdint>
#include <string_view>

#include "identify/message.h"

namespace vorka {

// The 75-byte banner of the usage panel.
extern const std::string_view kBanner;

// The framed three-line usage panel.
extern const Message kUsagePanel;
// "Unable to find " and the name, in yellow.
extern const Message kMissingFileLine;
// Two bells come before it: "Error!", then the error number and line.
extern const Message kErrorReport;

enum class VerdictId : std::uint8_t { Z2, Z1, LZH, ARJ, PKA, A6, UNK };

struct Verdict {
  std::uint8_t exitStatus;
  Message preamble;  // the lines before the verdict's own (empty for ZIP)
  Message lines;     // the verdict's own fragments
};

const Verdict& verdictOf(VerdictId id);

// The message text that belongs to an error number; empty for a number the
// program never raises.
std::string_view errorMessageText(int errorNumber);

// The module name that the fatal report shows.
inline constexpr std::string_view kModuleName = "VORKA   ";
inline constexpr std::string_view kKeyPrompt = "Hit any key to return to system";

}  // namespace vorka
