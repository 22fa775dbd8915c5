#pragma once
// Where a name came from, and how it is read: what the names give the
// engine with each name, and the engine's record is made by.
#include <cstdint>

namespace vorka {

// Where a name came from, and how it is read: by vorka's name rules, or
// (--posix-names) as a POSIX path exactly as it is.
enum class NameSource : std::uint8_t {
  Given,       // an argument, or a name of a list
  Walk,        // an entry that the walk of -r found as a regular file
  GivenPosix,  // Given, read as a POSIX path
  WalkPosix,   // Walk, read as a POSIX path
};

// The source of a name given (found false) or found by the walk (found
// true), read as a POSIX path when posixNames is set.
constexpr NameSource nameSourceOf(bool found, bool posixNames) {
  if (posixNames) return found ? NameSource::WalkPosix : NameSource::GivenPosix;
  return found ? NameSource::Walk : NameSource::Given;
}

}  // namespace vorka
