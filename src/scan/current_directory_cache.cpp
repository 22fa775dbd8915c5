#include "scan/current_directory_cache.h"

namespace vorka {

int CurrentDirectoryCache::currentDirectory(std::string& into) {
  if (!asked_) {
    error_ = files_.currentDirectory(directory_);
    asked_ = true;
  }
  if (error_ == 0) into = directory_;
  return error_;
}

}  // namespace vorka
