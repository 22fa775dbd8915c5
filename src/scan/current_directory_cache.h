#pragma once
// A file system that asks another for the current directory once and
// answers from memory afterwards; every other call is passed on as it is.
// vorka-scan never changes directory, and the examination asks for it for
// every relative name: without this, that would be a system call per name.
#include <string>

#include "scan/forwarding_file_system.h"

namespace vorka {

class CurrentDirectoryCache final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  // The first answer, the directory or the errno, is the answer every time
  // until askAgain.
  int currentDirectory(std::string& into) override;
  // Asks the other file system again, for the answers after this; true
  // when its answer is not the one held (the directory was removed or
  // renamed since it was asked).
  bool askAgain();

 private:
  bool asked_ = false;
  int error_ = 0;
  std::string directory_;
};

}  // namespace vorka
