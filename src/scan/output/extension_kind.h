#pragma once
// Whether a name's extension agrees with the kind of archive its file holds.
#include <string_view>

namespace vorka {

enum class ExtensionAgreement {
  Unnamed,  // the extension names no archive format (or there is none)
  Agrees,   // it names the kind found (a self-extractor's .EXE, .COM any archive)
  Differs,  // it names another archive format than the file holds
};

// What the extension of name says of format, a record's kind word (zip2 ...
// unknown, missing, error-NN, usage). The extension is the part after the
// last dot of the name's last part (after its last '/'), compared without
// regard to ASCII case: none in "README", "dir.zip/file" or "GAME.ZIP.", and
// "zip" in ".zip", a name that is all extension as on DOS.
//   .zip, .z01 to .z99 (split parts)      name zip1 and zip2
//   .lzh, .lha                            name lzh
//   .arj, .a01 to .a99 (volumes)          name arj
//   .arc, .ark, .pak                      name arc6, arc and pka
//   .exe, .com (self-extractors)          name every archive kind, and no
//                                         archive format for unknown
// A split part or a volume (.z01, .a01 ...) names no archive format for
// unknown either: a middle part of a split ZIP starts inside an entry.
// Agrees when the extension names format; Differs when it names an archive
// format and format is another kind or unknown; Unnamed for every other
// extension, and for a record with no kind found (missing, error-NN,
// usage). A backslash (a '/' to vorka's name rules) gives the same answer
// taken for a separator or not: an extension holding one names no format.
// Pure.
ExtensionAgreement extensionAgreement(std::string_view name, std::string_view format);

// The word of agreement in the "extension" member and column: "agrees",
// "differs", or empty (null) for Unnamed.
std::string_view agreementWord(ExtensionAgreement agreement);

}  // namespace vorka
