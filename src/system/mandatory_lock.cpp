/*
 * Decides from the mode bits alone, without a system call.
 */
#include "system/mandatory_lock.h"

#include <sys/stat.h>

namespace vorka {

bool markedForMandatoryLocking(mode_t mode) {
  // Mode 0102644 passes; 0102755 keeps S_IXGRP through the mask and fails.
  return S_ISREG(mode) && (mode & (S_ISGID | S_IXGRP)) == S_ISGID;
}

}  // namespace vorka
