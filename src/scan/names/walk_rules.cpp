#include "scan/names/walk_rules.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>

namespace vorka {

WalkRules::WalkRules(const ScanOptions& options)
    : maxDepth_(options.maxDepth), oneFileSystem_(options.oneFileSystem) {
  for (std::string_view glob : options.excludes) {
    Exclude exclude{};
    while (glob.size() > 1 && glob.back() == '/') {
      glob.remove_suffix(1);
      exclude.directoriesOnly = true;
    }
    exclude.wholePath = glob.find('/') != std::string_view::npos;
    // An entry's path below the walked directory has no leading slash:
    // against it, one anchors the glob there, as its inner slashes already
    // do.
    exclude.anchor = std::min(glob.find_first_not_of('/'), glob.size());
    exclude.glob = glob;
    excludes_.push_back(std::move(exclude));
  }
}

bool WalkRules::visitsFileAt(std::size_t depth) const {
  return maxDepth_ == kEveryDepth || depth <= static_cast<std::size_t>(maxDepth_);
}

bool WalkRules::entersDirectoryAt(std::size_t depth) const {
  return maxDepth_ == kEveryDepth || depth < static_cast<std::size_t>(maxDepth_);
}

bool WalkRules::excludes(const char* path, std::size_t belowName, bool directory) const {
  const char* const relative = path + belowName;
  const char* const slash = std::strrchr(relative, '/');
  const char* const lastPart = slash == nullptr ? relative : slash + 1;
  for (const Exclude& exclude : excludes_) {
    if (exclude.directoriesOnly && !directory) continue;
    const char* const glob = exclude.glob.c_str();
    const bool matches = exclude.wholePath ? fnmatch(glob, path, 0) == 0 ||
                                                 fnmatch(glob + exclude.anchor, relative, 0) == 0
                                           : fnmatch(glob, lastPart, 0) == 0;
    if (matches) return true;
  }
  return false;
}

}  // namespace vorka
