#pragma once
// The one place where the kernel's answers (errno values and file kinds)
// become the program's error numbers, and where an errno is put in words.
#include <optional>
#include <string>
#include <string_view>

#include "failures/error_number.h"
#include "system/file_system.h"

namespace vorka {

// The error number of an open that the kernel refused with error, other
// than "no such file".
ErrorNumber openRefusalNumber(int error);

// The error number of an open refused with error; none for the missing-file
// report, which is an outcome and not a failure. directoryPartExists() is
// asked only when the file does not exist, to tell a missing file from a
// missing directory part (76).
template <typename DirectoryPartExists>
std::optional<ErrorNumber> openErrorNumber(int error, DirectoryPartExists directoryPartExists) {
  if (error == ENOENT) {
    if (directoryPartExists()) return std::nullopt;
    return ErrorNumber::PathNotFound;
  }
  return openRefusalNumber(error);
}

// The error number of a read of a file of kind that the kernel refused
// with error.
ErrorNumber readErrorNumber(int error, FileKind kind);

// The error number when the current directory cannot be had.
ErrorNumber currentDirectoryErrorNumber(int error);

// The symbolic name of error ("EACCES") among the errnos that an open, a
// read, the current directory or a write of vorka-scan's can answer;
// empty for any other.
std::string_view errnoName(int error);

// Appends the system's words for error and its name to into:
// "Permission denied (EACCES)"; "(errno N)" in place of a name the table
// has not.
void appendSystemErrorWords(std::string& into, int error);

}  // namespace vorka
