#include "scan/output/extension_kind.h"

#include <array>

#include "text/ascii_case.h"

namespace vorka {
namespace {

// The extensions of a program, which names every archive kind (a
// self-extractor) and no archive format whatever the file holds: a file
// that holds no archive may have them.
constexpr std::array<ExtensionRow, 2> kProgramExtensions = {{
    {"exe", ExtensionMatch::Whole},
    {"com", ExtensionMatch::Whole},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether extension (any case) is text, or with ExtensionMatch::Volume text
// and a number from 01 to 99 in two digits.
bool matches(const ExtensionRow& row, std::string_view extension) {
  const std::size_t size = row.text.size() + (row.match == ExtensionMatch::Volume ? 2 : 0);
  if (extension.size() != size) return false;
  for (std::size_t i = 0; i < row.text.size(); ++i) {
    if (asciiLower(extension[i]) != row.text[i]) return false;
  }
  if (row.match == ExtensionMatch::Whole) return true;
  const std::string_view number = extension.substr(row.text.size());
  return isDigit(number[0]) && isDigit(number[1]) && number != "00";
}

}  // namespace

ExtensionAgreement extensionAgreement(std::string_view name, std::optional<ArchiveKind> kind) {
  if (!kind) return ExtensionAgreement::Unnamed;
  const bool unknown = *kind == ArchiveKind::Unknown;
  const std::string_view lastPart = name.substr(name.rfind('/') + 1);
  const std::size_t dot = lastPart.rfind('.');
  if (dot == std::string_view::npos) return ExtensionAgreement::Unnamed;
  const std::string_view extension = lastPart.substr(dot + 1);
  for (const FamilyFacts& family : kFamilyTable) {
    for (const ExtensionRow& row : family.extensions) {
      if (!matches(row, extension)) continue;
      if (factsOf(*kind).family == family.family) return ExtensionAgreement::Agrees;
      // A part of a split set or a volume holds no archive of its own when
      // its cut falls inside an entry, as in every middle part of a split
      // ZIP: unknown there says nothing against its extension.
      const bool volume = row.match == ExtensionMatch::Volume;
      return unknown && volume ? ExtensionAgreement::Unnamed : ExtensionAgreement::Differs;
    }
  }
  // The other formats' extensions, each a kind's own: two kinds may share
  // one (.rar for RAR 1.5 to 4 and RAR 5).
  for (const ArchiveKindFacts& named : kArchiveKindTable) {
    for (const ExtensionRow& row : named.extensions) {
      if (!matches(row, extension)) continue;
      for (const ExtensionRow& own : factsOf(*kind).extensions) {
        if (own.text == row.text && own.match == row.match) return ExtensionAgreement::Agrees;
      }
      const bool volume = row.match == ExtensionMatch::Volume;
      return unknown && volume ? ExtensionAgreement::Unnamed : ExtensionAgreement::Differs;
    }
  }
  for (const ExtensionRow& row : kProgramExtensions) {
    if (!matches(row, extension)) continue;
    return unknown ? ExtensionAgreement::Unnamed : ExtensionAgreement::Agrees;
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
