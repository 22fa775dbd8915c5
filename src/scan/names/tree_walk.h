#pragma once
// The walk of -r: the regular files under a directory, in a fixed order,
// symbolic links never followed, to any depth or to the depth the rules
// give, passing over what the rules exclude.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "scan/names/walk_rules.h"
#include "scan/record/walk_root.h"
#include "system/file_system.h"

namespace vorka {

// Called with each path the walk gives, and whether it is an entry the
// walk found in a directory (false for the path it was given); returns
// false to stop the walk.
using VisitPath = std::function<bool(const std::string& path, bool found)>;

// Whether the walk enters the entry at the given place of a directory's
// entries: a directory the rules let it list (unless its listing tells
// another device, with --one-file-system).
using EntersEntry = std::function<bool(std::size_t at)>;

// Listings a walk may take instead of listing a directory itself: made
// ahead, elsewhere, of the directories it is told it enters next.
class WalkListings {
 public:
  // The listing of relative (beneath the walk's root), its entries in byte
  // order, and its answer as listDirectoryBeneath gives it, with its device
  // when the rules pass over other devices; none to have the walk list it
  // itself.
  virtual std::optional<int> take(const std::string& relative, DirectoryListing& into) = 0;
  // The walk has entered the directory at relative, whose entries (in byte
  // order) for which enters answers true are the directories it enters
  // next, in that order; no other is ever asked of take.
  virtual void entered(const std::string& relative, const DirectoryListing& entries,
                       const EntersEntry& enters) = 0;

 protected:
  ~WalkListings() = default;
};

// Walks the tree beneath root, the directory path opened (files'
// openDirectory) to walk: visits every regular file under it, named
// path/entry/..., the entries of each directory in byte order of their
// names and a subdirectory walked where its name falls; symbolic links and
// other kinds of file are passed over. Every listing is beneath root and
// follows no symbolic link at any part, so that nothing outside the tree
// is listed whatever is renamed or replaced by a link meanwhile. When path
// itself cannot be listed, path is visited itself; a subdirectory that
// refuses its listing is visited itself too, and examined like any other
// name (one that became a link gets no record, as its open is refused).
// The rules pass over, unvisited and unlisted, a file deeper than the
// deepest depth and a directory at it, and an entry an exclude matches by
// its name or its path (path itself is never excluded); with one file system, a
// subdirectory whose listing tells another device than path's is neither
// visited nor walked. Rules that walk nothing (depth 0) visit path itself.
// Returns false when visit stopped the walk. The directories it is in are
// held on the heap, not the call stack, so the depth of the tree is bounded
// by memory only. beforeListing, if set, is called before each listing but
// the first. listings, if given, is asked for each listing first and told
// of each directory entered.
bool walkTree(FileSystem& files, const WalkRoot& root, const std::string& path,
              const WalkRules& rules, const VisitPath& visit,
              const std::function<void()>& beforeListing = {}, WalkListings* listings = nullptr);

}  // namespace vorka
