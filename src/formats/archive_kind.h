#pragma once
// The one table of the kinds of archive: each kind's word (as vorka-scan's
// records, --only and --count name it), its exit status, its format family,
// and whether the signature tests give it or the confirming examination
// alone; and the table of families with the extensions that name each. The
// signature tests' verdicts, vorka's verdict lines, the record words, the
// selection, the extension check, and the help, the manual page and the
// completion (checked by a test) all come from these rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/exit_status.h"
#include "formats/table_order.h"

namespace vorka {

// The kinds, in the order of their rows. Unknown, none of the formats,
// stays the last: the count runs through it.
enum class ArchiveKind : std::uint8_t { Zip2, Zip1, Lzh, Arj, Pka, Arc6, Arc, Unknown };

inline constexpr std::size_t kArchiveKindCount = static_cast<std::size_t>(ArchiveKind::Unknown) + 1;

// The formats, each the family of one or more kinds. None is Unknown's.
enum class Family : std::uint8_t { Zip, Lzh, Arj, Arc, None };

inline constexpr std::size_t kFamilyCount = static_cast<std::size_t>(Family::None);

struct ArchiveKindFacts {
  ArchiveKind kind;
  std::string_view word;  // zip2 ... unknown
  ExitStatus status;
  Family family;
  // Whether the signature tests of the first 45 bytes give the kind (every
  // kind of vorka's); false for a kind the confirming examination alone
  // names (--deep).
  bool bySignature;
};

inline constexpr auto kArchiveKindTable = std::to_array<ArchiveKindFacts>({
    {ArchiveKind::Zip2, "zip2", ExitStatus::ZipNewer, Family::Zip, true},
    {ArchiveKind::Zip1, "zip1", ExitStatus::ZipOlder, Family::Zip, true},
    {ArchiveKind::Lzh, "lzh", ExitStatus::Lzh, Family::Lzh, true},
    {ArchiveKind::Arj, "arj", ExitStatus::Arj, Family::Arj, true},
    {ArchiveKind::Pka, "pka", ExitStatus::Pka, Family::Arc, true},
    {ArchiveKind::Arc6, "arc6", ExitStatus::Arc6, Family::Arc, true},
    {ArchiveKind::Arc, "arc", ExitStatus::Arc, Family::Arc, false},
    {ArchiveKind::Unknown, "unknown", ExitStatus::Unknown, Family::None, true},
});
static_assert(holdsRowsInOrderOf(kArchiveKindTable, &ArchiveKindFacts::kind, kArchiveKindCount),
              "kArchiveKindTable needs one row per ArchiveKind, in the order of the enum");

constexpr const ArchiveKindFacts& factsOf(ArchiveKind kind) {
  return kArchiveKindTable[static_cast<std::size_t>(kind)];
}

// Whether table has one row for each kind the signature tests give, in the
// order of kArchiveKindTable: row i that of the i-th such kind. Row is any
// type with an ArchiveKind member id (vorka's verdict lines).
template <typename Row, std::size_t Rows>
constexpr bool holdsEverySignatureKindInOrder(const std::array<Row, Rows>& table) {
  std::size_t row = 0;
  for (const ArchiveKindFacts& facts : kArchiveKindTable) {
    if (!facts.bySignature) continue;
    if (row == Rows || table[row].id != facts.kind) return false;
    ++row;
  }
  return row == Rows;
}

// How an extension is matched against an extension row's text.
enum class ExtensionMatch : std::uint8_t {
  Whole,   // the extension is the text
  Volume,  // the text, then two digits from 01 to 99: a part or volume
};

struct ExtensionRow {
  std::string_view text;  // lower case
  ExtensionMatch match;
};

inline constexpr ExtensionRow kZipExtensions[] = {{"zip", ExtensionMatch::Whole},
                                                  {"z", ExtensionMatch::Volume}};
inline constexpr ExtensionRow kLzhExtensions[] = {{"lzh", ExtensionMatch::Whole},
                                                  {"lha", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kArjExtensions[] = {{"arj", ExtensionMatch::Whole},
                                                  {"a", ExtensionMatch::Volume}};
inline constexpr ExtensionRow kArcExtensions[] = {
    {"arc", ExtensionMatch::Whole}, {"ark", ExtensionMatch::Whole}, {"pak", ExtensionMatch::Whole}};

struct FamilyFacts {
  Family family;
  // The family's word: --only takes it for every kind of the family when
  // no kind has it for its own (zip for zip1 and zip2).
  std::string_view word;
  std::span<const ExtensionRow> extensions;  // the extensions that name the family
};

inline constexpr auto kFamilyTable = std::to_array<FamilyFacts>({
    {Family::Zip, "zip", kZipExtensions},
    {Family::Lzh, "lzh", kLzhExtensions},
    {Family::Arj, "arj", kArjExtensions},
    {Family::Arc, "arc", kArcExtensions},
});
static_assert(holdsRowsInOrderOf(kFamilyTable, &FamilyFacts::family, kFamilyCount),
              "kFamilyTable needs one row per Family but None, in the order of the enum");

constexpr const FamilyFacts& factsOf(Family family) {
  return kFamilyTable[static_cast<std::size_t>(family)];
}

// The kind whose word is word (exactly, in small letters); none for a word
// of no kind.
constexpr const ArchiveKindFacts* kindOfWord(std::string_view word) {
  for (const ArchiveKindFacts& facts : kArchiveKindTable) {
    if (facts.word == word) return &facts;
  }
  return nullptr;
}

// Whether word, as --only takes it (in small letters), names kind: the
// kind's own word, or its family's word when that is no kind's own.
constexpr bool wordNamesKind(std::string_view word, ArchiveKind kind) {
  const ArchiveKindFacts& facts = factsOf(kind);
  if (word == facts.word) return true;
  if (facts.family == Family::None || kindOfWord(word) != nullptr) return false;
  return word == factsOf(facts.family).word;
}

// The ZIP kind that a version needed to extract names, as the signature
// tests mean it: the newer from version 2.0 (20) on.
constexpr ArchiveKind zipKindOfVersion(std::uint8_t versionNeeded) {
  return versionNeeded >= 20 ? ArchiveKind::Zip2 : ArchiveKind::Zip1;
}

}  // namespace vorka
