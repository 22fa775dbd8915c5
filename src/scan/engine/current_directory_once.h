#pragma once
// The current directory of a run, asked of the system once: vorka-scan
// never changes it, so every name is examined against the same answer
// until the run asks again (a relative name not found there).
#include <string>
#include <utility>

#include "system/file_system.h"

namespace vorka {

class CurrentDirectoryOnce {
 public:
  // The directory into, or the errno, as system answered the first time
  // asked (or the last time askAgain asked).
  int get(FileSystem& system, std::string& into) {
    if (!asked_) {
      error_ = system.currentDirectory(directory_);
      asked_ = true;
    }
    if (error_ == 0) into = directory_;
    return error_;
  }
  // Asks system again, for the answers after this, when it was asked
  // before; true when its answer is not the one held (the directory was
  // removed or renamed since it was asked).
  bool askAgain(FileSystem& system) {
    if (!asked_) return false;
    std::string directory;
    const int error = system.currentDirectory(directory);
    const bool changed = error != error_ || (error == 0 && directory != directory_);
    error_ = error;
    directory_ = std::move(directory);
    return changed;
  }

 private:
  bool asked_ = false;
  int error_ = 0;
  std::string directory_;
};

}  // namespace vorka
