#pragma once
// Whether a name's extension agrees with the kind of archive its file holds.
#include <optional>
#include <string_view>

#include "formats/archive_kind.h"

namespace vorka {

enum class ExtensionAgreement {
  Unnamed,  // the extension names no archive format (or there is none)
  Agrees,   // it names the kind found (a self-extractor's .EXE, .COM any archive)
  Differs,  // it names another archive format than the file holds
};

// What the extension of name says of kind, a record's kind of archive
// (none for a record of no kind: missing, error-NN, usage). The extension is the part after the
// last dot of the name's last part (after its last '/'), compared without
// regard to ASCII case: none in "README", "dir.zip/file" or "GAME.ZIP.", and
// "zip" in ".zip", a name that is all extension as on DOS.
//   the extensions of a family (kFamilyTable: .zip and .z01 to .z99 for
//   split parts, .lzh .lha, .arj and .a01 to .a99 for volumes, .arc .ark
//   .pak)                                 name the kinds of that family
//   the extensions of another format (a kind's own in kArchiveKindTable:
//   .7z, .rar and .r01 to .r99, .tar, .gz ...)
//                                         name the kinds that have them
//   .exe, .com (self-extractors)          name every archive kind, and no
//                                         archive format for unknown
// A split part or a volume (.z01, .a01 ...) names no archive format for
// unknown either: a middle part of a split ZIP starts inside an entry.
// Agrees when the extension names kind; Differs when it names an archive
// format and kind is another or Unknown; Unnamed for every other
// extension, and for a record with no kind. A backslash (a '/' to vorka's name rules) gives the
// same answer taken for a separator or not: an extension holding one names no format. Pure.
ExtensionAgreement extensionAgreement(std::string_view name, std::optional<ArchiveKind> kind);

// The word of agreement in the "extension" member and column: "agrees",
// "differs", or empty (null) for Unnamed.
std::string_view agreementWord(ExtensionAgreement agreement);

}  // namespace vorka
