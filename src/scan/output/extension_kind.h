#pragma once
// Whether a name's extension agrees with the kind of archive its file holds.
#include <string_view>

namespace vorka {

enum class ExtensionAgreement {
  Unnamed,  // the extension names no archive format (or there is none)
  Agrees,   // it names the kind found (a self-extractor's .EXE, .COM any archive)
  Differs,  // it names another archive format than the file holds
};

// What the extension of name (the part after the last dot of its last
// part, any case) says of format, a record's kind word (zip2 ... unknown,
// missing, error-NN, usage). Pure.
ExtensionAgreement extensionAgreement(std::string_view name, std::string_view format);

}  // namespace vorka
