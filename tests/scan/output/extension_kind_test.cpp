// What a name's extension says of the kind its file holds: which extensions
// name which kinds, how the extension is cut from the name, and the records
// that have no kind to agree with.
#include <gtest/gtest.h>

#include <string>

#include "scan/output/extension_kind.h"

namespace vorka {
namespace {

constexpr ExtensionAgreement kAgrees = ExtensionAgreement::Agrees;
constexpr ExtensionAgreement kDiffers = ExtensionAgreement::Differs;
constexpr ExtensionAgreement kUnnamed = ExtensionAgreement::Unnamed;

TEST(ExtensionAgreement, NamesTable) {
  const struct {
    const char* row;
    std::string name;
    const char* format;
    ExtensionAgreement agreement;
  } rows[] = {
      // Each extension with a kind it names and one it does not.
      {".zip, the newer kind", "a.zip", "zip2", kAgrees},
      {".zip, the older kind", "a.zip", "zip1", kAgrees},
      {".zip holding an ARJ", "GAME.ZIP", "arj", kDiffers},
      {".zip holding no archive", "a.zip", "unknown", kDiffers},
      {"split part .z01", "set.z01", "zip2", kAgrees},
      {"split part .Z99", "SET.Z99", "zip1", kAgrees},
      {"split part holding an LZH", "set.z42", "lzh", kDiffers},
      {".lzh", "a.lzh", "lzh", kAgrees},
      {".LHA", "A.LHA", "lzh", kAgrees},
      {".lha holding a ZIP", "a.lha", "zip2", kDiffers},
      {".arj", "a.arj", "arj", kAgrees},
      {"ARJ volume .a01", "a.a01", "arj", kAgrees},
      {"ARJ volume .A99", "A.A99", "arj", kAgrees},
      // A split part or a volume may start inside an entry, as every middle
      // part of a split ZIP does: no kind there is no mismatch.
      {"middle part of a split ZIP", "set.z02", "unknown", kUnnamed},
      {"split part .Z99 of no kind", "SET.Z99", "unknown", kUnnamed},
      {"ARJ volume holding no archive", "a.a05", "unknown", kUnnamed},
      {"the whole .zip of no kind still differs", "set.zip", "unknown", kDiffers},
      {".arj holding an ARC", "a.arj", "arc6", kDiffers},
      {".arc, crunched", "a.arc", "arc6", kAgrees},
      {".arc, stored first", "a.arc", "arc", kAgrees},
      {".arc, squashed", "a.arc", "pka", kAgrees},
      {".ARK", "A.ARK", "arc", kAgrees},
      {".pak", "a.pak", "pka", kAgrees},
      {".pak holding a ZIP", "a.pak", "zip1", kDiffers},
      // A program may be a self-extractor of any kind, or no archive.
      {".exe, ZIP behind a stub", "INSTALL.EXE", "zip2", kAgrees},
      {".exe, ARJ", "x.exe", "arj", kAgrees},
      {".com, ARC", "x.com", "arc", kAgrees},
      {".com, LZH", "X.COM", "lzh", kAgrees},
      {".exe holding no archive", "x.exe", "unknown", kUnnamed},
      // Extensions that name no archive format.
      {"a text", "README.TXT", "unknown", kUnnamed},
      {"a text that looks like a ZIP", "readme.txt", "zip2", kUnnamed},
      {"no extension", "README", "zip2", kUnnamed},
      {"a trailing dot", "GAME.ZIP.", "arj", kUnnamed},
      {"the last dot decides", "a.zip.bak", "arj", kUnnamed},
      {"the last dot decides, the other way", "a.bak.zip", "arj", kDiffers},
      {"a dot in a directory part", "dir.zip/file", "arj", kUnnamed},
      {"a directory part, then a named file", "dir.txt/a.zip", "arj", kDiffers},
      {"a name that ends in a slash", "a.zip/", "arj", kUnnamed},
      {"a whole name that is an extension, as on DOS", ".zip", "arj", kDiffers},
      {"a hidden file in a directory", "d/.arj", "arj", kAgrees},
      {"a backslash after the dot", "x.zip\\file", "arj", kUnnamed},
      {"a backslash before the last part", "dir\\a.zip", "arj", kDiffers},
      {"mixed case", "a.ZiP", "arj", kDiffers},
      {"an extension longer than a known one", "a.zipx", "arj", kUnnamed},
      {"an extension shorter than a known one", "a.zi", "arj", kUnnamed},
      {"a known one inside a longer", "a.xzip", "arj", kUnnamed},
      // Numbers that are no volume.
      {"volume 00", "a.a00", "zip2", kUnnamed},
      {"split part 00", "a.z00", "arj", kUnnamed},
      {"three digits", "a.a100", "zip2", kUnnamed},
      {"one digit", "a.a1", "zip2", kUnnamed},
      {"a letter for a digit", "a.a0x", "zip2", kUnnamed},
      {"another letter", "a.b01", "zip2", kUnnamed},
      {"a volume letter of no format", "a.d01", "zip2", kUnnamed},
      {"a sign", "a.z+1", "arj", kUnnamed},
      {"just the letter, compress's", "a.z", "arj", kDiffers},
      // The other formats' extensions, each a kind's own.
      {"a gzip file", "a.tar.gz", "gzip", kAgrees},
      {"a gzip file that holds none", "a.tar.gz", "unknown", kDiffers},
      {"a tar named as gzip", "a.tgz", "tar", kDiffers},
      {"a ZIP named as 7z", "a.7z", "zip2", kDiffers},
      {"an extension two kinds share, one", "a.rar", "rar", kAgrees},
      {"an extension two kinds share, the other", "A.RAR", "rar5", kAgrees},
      {"a RAR volume", "a.r01", "rar", kAgrees},
      {"a RAR volume of no kind", "a.r07", "unknown", kUnnamed},
      {"compress's capital Z", "a.tar.Z", "compress", kAgrees},
      {"an ar archive", "libx.a", "ar", kAgrees},
      {"a 7z named as ZIP", "a.zip", "7z", kDiffers},
      {"a 7z self-extractor", "setup.exe", "7z", kAgrees},
      {"MacBinary's .bin names no format", "a.bin", "unknown", kUnnamed},
      // Records with no kind found, whatever the extension.
      {"missing", "gone.zip", "missing", kUnnamed},
      {"a failure", "a.b.zip", "error-64", kUnnamed},
      {"a blank name", "", "usage", kUnnamed},
      {"a blank name of spaces", " ", "usage", kUnnamed},
      {"a program that failed", "x.exe", "error-75", kUnnamed},
  };
  for (const auto& row : rows) {
    // A record's kind by its word; none for the words of no kind.
    const ArchiveKindFacts* facts = kindOfWord(row.format);
    const std::optional<ArchiveKind> kind =
        facts != nullptr ? std::optional<ArchiveKind>(facts->kind) : std::nullopt;
    EXPECT_EQ(extensionAgreement(row.name, kind), row.agreement) << row.row;
  }
}

}  // namespace
}  // namespace vorka
