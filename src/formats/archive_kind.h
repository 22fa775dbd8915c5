#pragma once
// The one table of the kinds of archive: each kind's word (as vorka-scan's
// records, --only and --count name it), its exit status, its format family,
// its class (an archive, or a compressed or encoded file), and whether the
// signature tests give it or the confirming examination alone; for the
// other formats (those vorka names only with --deep, status 15) the
// extensions that name each and the check that confirms it; and the table
// of families with the extensions that name each. The signature tests'
// verdicts, vorka's verdict lines, the record words, the selection, the
// extension check, the confirming order of the other formats, and the help,
// the manual page and the completion (checked by a test) all come from
// these rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/archive_headers.h"
#include "formats/compressed_headers.h"
#include "formats/exit_status.h"
#include "formats/format_check.h"
#include "formats/other_system_headers.h"
#include "formats/table_order.h"
#include "formats/text_encodings.h"
#include "formats/unix_archive_headers.h"

namespace vorka {

// The kinds, in the order of their rows. Unknown, none of the formats,
// stays the last: the count runs through it.
// The other formats follow vorka's own, the archives first.
enum class ArchiveKind : std::uint8_t {
  Zip2,
  Zip1,
  Lzh,
  Arj,
  Pka,
  Arc6,
  Arc,
  SevenZip,
  Rar,
  Rar5,
  Zoo,
  Ace,
  Ha,
  Cab,
  Zpaq,
  Wim,
  Tar,
  Cpio,
  Ar,
  Iso9660,
  Stuffit,
  Lzx,
  Dms,
  Lbr,
  Macbinary,
  Shar,
  Gzip,
  Bzip2,
  Xz,
  Lzma,
  Lzip,
  Lzop,
  Lz4,
  Zstd,
  Compress,
  Szdd,
  Rzip,
  Lrzip,
  Dact,
  Uuencode,
  Binhex,
  Unknown
};

inline constexpr std::size_t kArchiveKindCount = static_cast<std::size_t>(ArchiveKind::Unknown) + 1;

// The formats, each the family of one or more kinds. None is Unknown's.
enum class Family : std::uint8_t { Zip, Lzh, Arj, Arc, None };

inline constexpr std::size_t kFamilyCount = static_cast<std::size_t>(Family::None);

// What a kind's file is, apart from its format family: an archive (files
// with their names; every kind of vorka's), or a compressed or encoded
// stream of one file's bytes. None is Unknown's. The records' "family".
enum class KindClass : std::uint8_t { Archive, Compressed, None };

constexpr std::string_view classWord(KindClass kindClass) {
  switch (kindClass) {
    case KindClass::Archive:
      return "archive";
    case KindClass::Compressed:
      return "compressed";
    case KindClass::None:
      break;
  }
  return {};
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

struct ArchiveKindFacts {
  ArchiveKind kind;
  std::string_view word;  // zip2 ... unknown
  ExitStatus status;
  Family family;  // None for Unknown's and the other formats'
  KindClass kindClass;
  // Whether the signature tests of the first 45 bytes give the kind (every
  // kind of vorka's); false for a kind the confirming examination alone
  // names (--deep).
  bool bySignature;
  // For the other formats: the extensions that name the kind (vorka's own
  // kinds take their family's), its confirming check (a null check never
  // confirms), and the basis its confirmation gives.
  std::span<const ExtensionRow> extensions = {};
  FormatCheck check = nullptr;
  std::string_view basis = {};
};

namespace kind_extensions {
inline constexpr ExtensionRow kSevenZip[] = {{"7z", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kRar[] = {{"rar", ExtensionMatch::Whole},
                                        {"r", ExtensionMatch::Volume}};
inline constexpr ExtensionRow kZoo[] = {{"zoo", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kAce[] = {{"ace", ExtensionMatch::Whole},
                                        {"c", ExtensionMatch::Volume}};
inline constexpr ExtensionRow kHa[] = {{"ha", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kCab[] = {{"cab", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kZpaq[] = {{"zpaq", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kWim[] = {
    {"wim", ExtensionMatch::Whole}, {"swm", ExtensionMatch::Whole}, {"esd", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kTar[] = {{"tar", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kCpio[] = {{"cpio", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kAr[] = {{"a", ExtensionMatch::Whole},
                                       {"deb", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kIso9660[] = {{"iso", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kStuffit[] = {{"sit", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kLzx[] = {{"lzx", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kDms[] = {{"dms", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kLbr[] = {{"lbr", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kShar[] = {{"shar", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kGzip[] = {{"gz", ExtensionMatch::Whole},
                                         {"tgz", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kBzip2[] = {{"bz2", ExtensionMatch::Whole},
                                          {"tbz", ExtensionMatch::Whole},
                                          {"tbz2", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kXz[] = {{"xz", ExtensionMatch::Whole},
                                       {"txz", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kLzma[] = {{"lzma", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kLzip[] = {{"lz", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kLzop[] = {{"lzo", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kLz4[] = {{"lz4", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kZstd[] = {{"zst", ExtensionMatch::Whole},
                                         {"tzst", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kCompress[] = {{"z", ExtensionMatch::Whole},
                                             {"taz", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kRzip[] = {{"rz", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kLrzip[] = {{"lrz", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kDact[] = {{"dct", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kUuencode[] = {{"uu", ExtensionMatch::Whole},
                                             {"uue", ExtensionMatch::Whole}};
inline constexpr ExtensionRow kBinhex[] = {{"hqx", ExtensionMatch::Whole}};
}  // namespace kind_extensions

// The rows of the other formats are tried in their order, each only when
// vorka's own found nothing: the formats whose header has a CRC or a long
// magic first, the line formats last.
inline constexpr auto kArchiveKindTable = std::to_array<ArchiveKindFacts>({
    {ArchiveKind::Zip2, "zip2", ExitStatus::ZipNewer, Family::Zip, KindClass::Archive, true},
    {ArchiveKind::Zip1, "zip1", ExitStatus::ZipOlder, Family::Zip, KindClass::Archive, true},
    {ArchiveKind::Lzh, "lzh", ExitStatus::Lzh, Family::Lzh, KindClass::Archive, true},
    {ArchiveKind::Arj, "arj", ExitStatus::Arj, Family::Arj, KindClass::Archive, true},
    {ArchiveKind::Pka, "pka", ExitStatus::Pka, Family::Arc, KindClass::Archive, true},
    {ArchiveKind::Arc6, "arc6", ExitStatus::Arc6, Family::Arc, KindClass::Archive, true},
    {ArchiveKind::Arc, "arc", ExitStatus::Arc, Family::Arc, KindClass::Archive, false},
    {ArchiveKind::SevenZip, "7z", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kSevenZip, isSevenZipFile, "start header"},
    {ArchiveKind::Rar, "rar", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kRar, isRarFile, "main header"},
    {ArchiveKind::Rar5, "rar5", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kRar, isRar5File, "main header"},
    {ArchiveKind::Zoo, "zoo", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kZoo, isZooFile, "archive header"},
    {ArchiveKind::Ace, "ace", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kAce, isAceFile, "main header"},
    {ArchiveKind::Ha, "ha", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kHa, isHaFile, "member header"},
    {ArchiveKind::Cab, "cab", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kCab, isCabFile, "cabinet header"},
    {ArchiveKind::Zpaq, "zpaq", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kZpaq, isZpaqFile, "block header"},
    {ArchiveKind::Wim, "wim", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kWim, isWimFile, "image header"},
    {ArchiveKind::Tar, "tar", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kTar, isTarFile, "member header"},
    {ArchiveKind::Cpio, "cpio", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kCpio, isCpioFile, "member header"},
    {ArchiveKind::Ar, "ar", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kAr, isArFile, "member header"},
    {ArchiveKind::Iso9660, "iso9660", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kIso9660, isIso9660File, "volume descriptor"},
    {ArchiveKind::Stuffit, "stuffit", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kStuffit, isStuffitFile, "archive header"},
    {ArchiveKind::Lzx, "lzx", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kLzx, isLzxFile, "member header"},
    {ArchiveKind::Dms, "dms", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kDms, isDmsFile, "disk header"},
    {ArchiveKind::Lbr, "lbr", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kLbr, isLbrFile, "directory"},
    {ArchiveKind::Macbinary,
     "macbinary",
     ExitStatus::Other,
     Family::None,
     KindClass::Archive,
     false,
     {},
     isMacbinaryFile,
     "file header"},
    {ArchiveKind::Shar, "shar", ExitStatus::Other, Family::None, KindClass::Archive, false,
     kind_extensions::kShar, isSharFile, "shell archive"},
    {ArchiveKind::Gzip, "gzip", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kGzip, isGzipFile, "member header"},
    {ArchiveKind::Bzip2, "bzip2", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kBzip2, isBzip2File, "stream header"},
    {ArchiveKind::Xz, "xz", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kXz, isXzFile, "stream header"},
    {ArchiveKind::Lzma, "lzma", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kLzma, isLzmaFile, "stream header"},
    {ArchiveKind::Lzip, "lzip", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kLzip, isLzipFile, "member header"},
    {ArchiveKind::Lzop, "lzop", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kLzop, isLzopFile, "file header"},
    {ArchiveKind::Lz4, "lz4", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kLz4, isLz4File, "frame descriptor"},
    {ArchiveKind::Zstd, "zstd", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kZstd, isZstdFile, "frame header"},
    {ArchiveKind::Compress, "compress", ExitStatus::Other, Family::None, KindClass::Compressed,
     false, kind_extensions::kCompress, isCompressFile, "stream header"},
    {ArchiveKind::Szdd,
     "szdd",
     ExitStatus::Other,
     Family::None,
     KindClass::Compressed,
     false,
     {},
     isSzddFile,
     "file header"},
    {ArchiveKind::Rzip, "rzip", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kRzip, isRzipFile, "file header"},
    {ArchiveKind::Lrzip, "lrzip", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kLrzip, isLrzipFile, "file header"},
    {ArchiveKind::Dact, "dact", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kDact, isDactFile, "file header"},
    {ArchiveKind::Uuencode, "uuencode", ExitStatus::Other, Family::None, KindClass::Compressed,
     false, kind_extensions::kUuencode, isUuencodeFile, "begin line"},
    {ArchiveKind::Binhex, "binhex", ExitStatus::Other, Family::None, KindClass::Compressed, false,
     kind_extensions::kBinhex, isBinhexFile, "first line"},
    {ArchiveKind::Unknown, "unknown", ExitStatus::Unknown, Family::None, KindClass::None, true},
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
// kind's own word, its class's word (archive, compressed), or its family's
// word when that is no kind's own.
constexpr bool wordNamesKind(std::string_view word, ArchiveKind kind) {
  const ArchiveKindFacts& facts = factsOf(kind);
  if (word == facts.word) return true;
  if (facts.kindClass != KindClass::None && word == classWord(facts.kindClass)) return true;
  if (facts.family == Family::None || kindOfWord(word) != nullptr) return false;
  return word == factsOf(facts.family).word;
}

// The ZIP kind that a version needed to extract names, as the signature
// tests mean it: the newer from version 2.0 (20) on.
constexpr ArchiveKind zipKindOfVersion(std::uint8_t versionNeeded) {
  return versionNeeded >= 20 ? ArchiveKind::Zip2 : ArchiveKind::Zip1;
}

}  // namespace vorka
