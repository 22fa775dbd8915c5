#pragma once
// Whether a file's mode marks it for mandatory locking: the one kind of
// regular file that a lock held elsewhere can keep from being read.
#include <sys/types.h>

namespace vorka {

// True for a regular file that is set-group-ID without group execute:
// that combination marks a file for mandatory locking (set-group-ID with
// group execute is an ordinary set-group-ID program). Every other mode
// is false, whatever its other bits.
bool markedForMandatoryLocking(mode_t mode);

}  // namespace vorka
