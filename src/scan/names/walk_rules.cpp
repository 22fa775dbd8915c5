#include "scan/names/walk_rules.h"

#include <fnmatch.h>

namespace vorka {

WalkRules::WalkRules(const ScanOptions& options)
    : maxDepth_(options.maxDepth),
      excludes_(options.excludes.begin(), options.excludes.end()),
      oneFileSystem_(options.oneFileSystem) {}

bool WalkRules::visitsFileAt(std::size_t depth) const {
  return maxDepth_ == kEveryDepth || depth <= static_cast<std::size_t>(maxDepth_);
}

bool WalkRules::entersDirectoryAt(std::size_t depth) const {
  return maxDepth_ == kEveryDepth || depth < static_cast<std::size_t>(maxDepth_);
}

bool WalkRules::excludes(const char* name) const {
  for (const std::string& glob : excludes_) {
    if (fnmatch(glob.c_str(), name, 0) == 0) return true;
  }
  return false;
}

}  // namespace vorka
