#include "scan/output/extension_kind.h"

#include <algorithm>
#include <array>
#include <span>

#include "text/ascii_case.h"

namespace vorka {
namespace {

constexpr std::string_view kZipKinds[] = {"zip1", "zip2"};
constexpr std::string_view kLzhKinds[] = {"lzh"};
constexpr std::string_view kArjKinds[] = {"arj"};
constexpr std::string_view kArcKinds[] = {"arc6", "arc", "pka"};
constexpr std::string_view kArchiveKinds[] = {"zip1", "zip2", "lzh", "arj", "pka", "arc6", "arc"};

// How an extension is matched against a row's text.
enum class Match {
  Whole,   // the extension is the text
  Volume,  // the text, a letter, then two digits from 01 to 99
};

struct ExtensionRow {
  std::string_view text;  // lower case
  Match match;
  std::span<const std::string_view> kinds;  // the kind words the extension names
  // Whether the extension names an archive format whatever the file holds:
  // false for a program's, which a file that holds no archive may have.
  bool namesFormat;
};

constexpr std::array<ExtensionRow, 11> kExtensions = {{
    {"zip", Match::Whole, kZipKinds, true},
    {"z", Match::Volume, kZipKinds, true},
    {"lzh", Match::Whole, kLzhKinds, true},
    {"lha", Match::Whole, kLzhKinds, true},
    {"arj", Match::Whole, kArjKinds, true},
    {"a", Match::Volume, kArjKinds, true},
    {"arc", Match::Whole, kArcKinds, true},
    {"ark", Match::Whole, kArcKinds, true},
    {"pak", Match::Whole, kArcKinds, true},
    {"exe", Match::Whole, kArchiveKinds, false},
    {"com", Match::Whole, kArchiveKinds, false},
}};

bool contains(std::span<const std::string_view> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether extension (any case) is text, or with Match::Volume text and a
// number from 01 to 99 in two digits.
bool matches(const ExtensionRow& row, std::string_view extension) {
  const std::size_t size = row.text.size() + (row.match == Match::Volume ? 2 : 0);
  if (extension.size() != size) return false;
  for (std::size_t i = 0; i < row.text.size(); ++i) {
    if (asciiLower(extension[i]) != row.text[i]) return false;
  }
  if (row.match == Match::Whole) return true;
  const std::string_view number = extension.substr(row.text.size());
  return isDigit(number[0]) && isDigit(number[1]) && number != "00";
}

}  // namespace

ExtensionAgreement extensionAgreement(std::string_view name, std::string_view format) {
  const bool unknown = format == "unknown";
  if (!unknown && !contains(kArchiveKinds, format)) return ExtensionAgreement::Unnamed;
  const std::string_view lastPart = name.substr(name.rfind('/') + 1);
  const std::size_t dot = lastPart.rfind('.');
  if (dot == std::string_view::npos) return ExtensionAgreement::Unnamed;
  const std::string_view extension = lastPart.substr(dot + 1);
  for (const ExtensionRow& row : kExtensions) {
    if (!matches(row, extension)) continue;
    if (contains(row.kinds, format)) return ExtensionAgreement::Agrees;
    // A part of a split set or a volume holds no archive of its own when
    // its cut falls inside an entry, as in every middle part of a split
    // ZIP: unknown there says nothing against its extension.
    const bool volume = row.match == Match::Volume;
    return unknown && (!row.namesFormat || volume) ? ExtensionAgreement::Unnamed
                                                   : ExtensionAgreement::Differs;
  }
  return ExtensionAgreement::Unnamed;
}

std::string_view agreementWord(ExtensionAgreement agreement) {
  switch (agreement) {
    case ExtensionAgreement::Agrees:
      return "agrees";
    case ExtensionAgreement::Differs:
      return "differs";
    case ExtensionAgreement::Unnamed:
      break;
  }
  return {};
}

}  // namespace vorka
