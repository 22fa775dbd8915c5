#pragma once
// The one place where the kernel's answers (errno values and file kinds)
// become the program's error numbers.
#include <cerrno>
#include <cstdint>

#include "console/system.h"

namespace vorka {

// An open refused because the file does not exist, in a directory that
// does: the missing-file report, not a failure.
inline constexpr std::int16_t kMissingFile = 0;

// The error number of an open that the kernel refused with error, other
// than "no such file".
std::int16_t openRefusalNumber(int error);

// The error number of an open refused with error, or kMissingFile.
// directoryPartExists() is asked only when the file does not exist, to tell
// a missing file (kMissingFile) from a missing directory part (76).
template <typename DirectoryPartExists>
std::int16_t openErrorNumber(int error, DirectoryPartExists directoryPartExists) {
  if (error == ENOENT) return directoryPartExists() ? kMissingFile : 76;
  return openRefusalNumber(error);
}

// The error number of a read of a file of kind that the kernel refused
// with error.
std::int16_t readErrorNumber(int error, FileKind kind);

// The error number when the current directory cannot be had.
std::int16_t currentDirectoryErrorNumber(int error);

}  // namespace vorka
