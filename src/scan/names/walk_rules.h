#pragma once
// What a walk of -r passes over: entries deeper than --max-depth, entries
// an --exclude glob matches, and with --one-file-system the directories on
// another device than the directory walked.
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
  // Whether the entry at path (NUL-ended: "NAME/sub/file", the name walked
  // and the entry's path below it, which begins belowName bytes in, with
  // no leading slash), a directory or not, matches an --exclude glob, as
  // fnmatch without flags matches it (case counts, and * and ? match a
  // leading dot and a slash too). A glob's trailing slashes make it match
  // directories only. What is left, when it holds a slash, is matched as
  // find -path matches: against the whole path, and against the path below
  // the name walked (there with its leading slashes dropped, which anchor
  // it at the name walked); a glob with no slash, against the last part.
  bool excludes(const char* path, std::size_t belowName, bool directory) const;
  // Whether directories on another device than the directory walked are
  // passed over, so that each listing must tell its device.
  bool oneFileSystem() const { return oneFileSystem_; }

 private:
  struct Exclude {
    std::string glob;      // NUL-ended, for fnmatch; no trailing slash
    std::size_t anchor;    // the leading slashes of glob, dropped below the name
    bool directoriesOnly;  // it was given with a trailing slash
    bool wholePath;        // it holds a slash: matched against the paths
  };
  int maxDepth_ = kEveryDepth;
  std::vector<Exclude> excludes_;
  bool oneFileSystem_ = false;
};

}  // namespace vorka
