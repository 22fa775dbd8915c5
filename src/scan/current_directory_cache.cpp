/*
 * Keeps the first answer about the current directory, an error included, until askAgain replaces
 * it.
 */
#include "scan/current_directory_cache.h"

#include <utility>

namespace vorka {

int CurrentDirectoryCache::currentDirectory(std::string& into) {
  if (!asked_) {
    error_ = files_.currentDirectory(directory_);
    asked_ = true;
  }
  if (error_ == 0) into = directory_;
  return error_;
}

// Before the first question there is nothing to compare, so this returns false without asking.
bool CurrentDirectoryCache::askAgain() {
  if (!asked_) return false;
  std::string directory;
  const int error = files_.currentDirectory(directory);
  const bool changed = error != error_ || (error == 0 && directory != directory_);
  error_ = error;
  directory_ = std::move(directory);
  return changed;
}

}  // namespace vorka
