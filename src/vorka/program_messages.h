#pragma once
// The program's messages: every text it prints, as tables of fragments in
// code page 437, and each verdict's lines.
#include <string_view>

#include "formats/archive_kind.h"
#include "vorka/fragment_list.h"

namespace vorka {

// The framed three-line usage panel.
extern const Message kUsagePanel;
// "Unable to find " and the name, in yellow.
extern const Message kMissingFileLine;
// Two bells come before it: "Error!", then the error number and line.
extern const Message kErrorReport;

struct Verdict {
  Message preamble;  // the lines before the verdict's own (empty for ZIP)
  Message lines;     // the verdict's own fragments
};

// The lines of verdict, a kind the signature tests give.
const Verdict& verdictOf(ArchiveKind id);

// The module name that the fatal report shows.
inline constexpr std::string_view kModuleName = "VORKA   ";
inline constexpr std::string_view kKeyPrompt = "Hit any key to return to system";

}  // namespace vorka
