#pragma once
// The walk of -r: the regular files under a directory, in a fixed order,
// symbolic links never followed, to any depth.
#include <functional>
#include <string>

#include "system/file_system.h"

namespace vorka {

// Called with each path the walk gives, and whether it is an entry the
// walk found in a directory (false for the path it was given); returns
// false to stop the walk.
using VisitPath = std::function<bool(const std::string& path, bool found)>;

// Walks path. When it can be listed as a directory (a symbolic link to one
// cannot, unless path ends in a slash), visits every regular file under it,
// named path/entry/..., the entries of each directory in byte order of their
// names and a subdirectory walked where its name falls; symbolic links and
// other kinds of file are passed over. A path that cannot be listed is
// visited itself: a NAME that is no directory, and a subdirectory that
// refuses its listing, are examined like any other name. Returns false when
// visit stopped the walk. The directories it is in are held on the heap,
// not the call stack, so the depth of the tree is bounded by memory only.
// beforeListing, if set, is called before each listing but the first.
bool walkTree(FileSystem& files, const std::string& path, const VisitPath& visit,
              const std::function<void()>& beforeListing = {});

}  // namespace vorka
