#pragma once
// What a walk of -r passes over: entries deeper than --max-depth, entries
// whose name matches an --exclude glob, and with --one-file-system the
// directories on another device than the directory walked.
#include <cstddef>
#include <string>
#include <vector>

#include "scan/names/scan_options.h"

namespace vorka {

class WalkRules {
 public:
  // Every entry, at any depth, on any device.
  WalkRules() = default;
  // The rules the walk options of options give.
  explicit WalkRules(const ScanOptions& options);

  // Whether the walk lists anything: --max-depth 0 walks nothing, each name
  // examined as a name.
  bool walks() const { return maxDepth_ != 0; }
  // Whether a regular file found at depth (1 for an entry of the directory
  // walked, 2 for an entry of one of its subdirectories, ...) is visited.
  bool visitsFileAt(std::size_t depth) const;
  // Whether a directory found at depth is listed and walked: only above
  // the deepest depth, whose entries would be deeper still.
  bool entersDirectoryAt(std::size_t depth) const;
  // Whether an entry of this name (its last part alone, no slash) matches
  // an --exclude glob, as fnmatch without flags matches it: case counts,
  // and * and ? match a leading dot too.
  bool excludes(const char* name) const;
  // Whether directories on another device than the directory walked are
  // passed over, so that each listing must tell its device.
  bool oneFileSystem() const { return oneFileSystem_; }

 private:
  int maxDepth_ = kEveryDepth;
  std::vector<std::string> excludes_;  // NUL-ended copies, for fnmatch
  bool oneFileSystem_ = false;
};

}  // namespace vorka
