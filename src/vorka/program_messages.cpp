#include "vorka/program_messages.h"

#include <array>
#include <iterator>

#include "formats/archive_kind.h"

namespace vorka {
namespace {

constexpr bool kEnd = true;

// Light blue on the first line: the program's name, version and date, with
// the code page 437 sharp s standing for a beta and degree signs between the
// parts of the date.
constexpr std::string_view kBannerText =
    "VoRkA Version .96\xE1"
    "eta .. Archive format checker .. Release Date: 05\xF8"
    "02\xF8"
    "1993";
static_assert(kBannerText.size() == 75);

constexpr std::string_view kFrame = "\xB3";
constexpr std::string_view kPanelTail =
    "                                                         \xB3";
static_assert(kPanelTail.size() == 58);

constexpr Fragment kUsagePanelFragments[] = {
    {1, kFrame},  {9, kBannerText},           {1, kFrame, kEnd},
    {9, kFrame},  {5, "Command Syntax Is:"},  {9, kPanelTail, kEnd},
    {11, kFrame}, {13, "VORKA <FileName>  "}, {11, kPanelTail, kEnd},
};

constexpr Fragment kMissingFileFragments[] = {
    {14, "Unable to find "},
    {kKeepColour, {}, kEnd, Slot::Name},
};

constexpr Fragment kErrorReportFragments[] = {
    {12, "Error!", kEnd},
    {14, "Error Info: Error # "},
    {kKeepColour, {}, false, Slot::ErrorNumber},
    {kKeepColour, "At Line: "},
    {kKeepColour, {}, kEnd, Slot::ErrorLine},
};

constexpr Fragment kZ2Fragments[] = {
    {13, "Pk"},    {5, "Zip"},
    {9, " 2"},     {1, "."},
    {9, "00"},     {15, " O"},
    {7, "r"},      {12, " hig"},
    {4, "her"},    {8, " ."},
    {15, "ZIP"},   {8, "'"},
    {7, "ed "},    {9, {}, false, Slot::Name},
    {9, "", kEnd},
};

constexpr Fragment kZ1Fragments[] = {
    {13, "Pk"},    {5, "Zip"},
    {9, " 1"},     {1, "."},
    {9, "10"},     {15, " O"},
    {7, "r"},      {12, " low"},
    {4, "er"},     {8, " ."},
    {15, "ZIP"},   {8, "'"},
    {7, "ed "},    {9, {}, false, Slot::Name},
    {9, "", kEnd},
};

// "NAME Is Not A PKZIP'ed file!" and the start of "File Format Is: ".
constexpr Fragment kOtherFamilyPreamble[] = {
    {9, {}, false, Slot::Name},
    {12, " I"},
    {4, "s"},
    {13, " N"},
    {5, "ot "},
    {15, "A PK"},
    {7, "ZIP"},
    {8, "'ed"},
    {10, " fi"},
    {2, "le!", kEnd},
    {11, "Fi"},
    {3, "le"},
    {12, " For"},
    {4, "mat"},
    {13, " I"},
    {5, "s: "},
};

constexpr Fragment kLzhFragments[] = {
    {11, "LH"}, {3, "Arc"}, {8, " ("}, {15, ".LZH"}, {8, ")", kEnd},
};

constexpr Fragment kArjFragments[] = {
    {10, "A"}, {2, "RJ"}, {15, " 2"}, {8, "."}, {15, "xx"}, {1, " ("}, {9, ".ARJ"}, {1, ")", kEnd},
};

// Both ARC verdicts keep the colour of the preamble's last fragment.
constexpr Fragment kPkaFragments[] = {{kKeepColour, "PkWare's .ARC", kEnd}};
constexpr Fragment kA6Fragments[] = {{kKeepColour, "ARC Version 6.0 .ARC File", kEnd}};

constexpr Fragment kUnknownFragments[] = {{15, "UnKn"}, {7, "own!!", kEnd}};

// The lines of each verdict: a row for each kind the signature tests give,
// in the order of the kinds' table.
struct VerdictLines {
  ArchiveKind id;
  Verdict verdict;
};

constexpr auto kVerdicts = std::to_array<VerdictLines>({
    {ArchiveKind::Zip2, {{}, kZ2Fragments}},
    {ArchiveKind::Zip1, {{}, kZ1Fragments}},
    {ArchiveKind::Lzh, {kOtherFamilyPreamble, kLzhFragments}},
    {ArchiveKind::Arj, {kOtherFamilyPreamble, kArjFragments}},
    {ArchiveKind::Pka, {kOtherFamilyPreamble, kPkaFragments}},
    {ArchiveKind::Arc6, {kOtherFamilyPreamble, kA6Fragments}},
    {ArchiveKind::Unknown, {kOtherFamilyPreamble, kUnknownFragments}},
});
static_assert(holdsEverySignatureKindInOrder(kVerdicts),
              "kVerdicts needs one row per kind of the signature tests, in the table's order");

}  // namespace

const Message kUsagePanel = kUsagePanelFragments;
const Message kMissingFileLine = kMissingFileFragments;
const Message kErrorReport = kErrorReportFragments;

const Verdict& verdictOf(ArchiveKind id) {
  for (const VerdictLines& row : kVerdicts) {
    if (row.id == id) return row.verdict;
  }
  return kVerdicts.back().verdict;  // a kind of the confirming examination alone: never a verdict
}

}  // namespace vorka
