#include "scan/names/tree_walk.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vorka {
namespace {

// One directory the walk is in: the prefix of its entries' paths, its
// entries in byte order, and the next entry to take.
struct Level {
  std::string prefix;
  DirectoryListing entries;
  std::size_t next = 0;
};

// Lists the directory of path (beneath root by the part after root's
// prefix) and puts it on top of levels. False, and levels as they were,
// when it cannot be listed.
bool enter(FileSystem& files, const WalkRoot& root, const std::string& path,
           std::vector<Level>& levels, WalkListings* listings) {
  DirectoryListing entries;
  const std::string relative =
      path.size() >= root.prefix.size() ? path.substr(root.prefix.size()) : std::string();
  std::optional<int> answer;
  if (listings) answer = listings->take(relative, entries);
  if (!answer) {
    answer = files.listDirectoryBeneath(root.handle, relative.c_str(), entries);
    if (*answer == 0) entries.sortByName();
  }
  if (*answer != 0) return false;
  levels.push_back(Level{walkPrefix(path), std::move(entries)});
  if (listings) listings->entered(relative, levels.back().entries);
  return true;
}

}  // namespace

bool walkTree(FileSystem& files, const WalkRoot& root, const std::string& path,
              const VisitPath& visit, const std::function<void()>& beforeListing,
              WalkListings* listings) {
  // The directories the walk is in, the deepest last: held here rather than
  // on the call stack, so that no depth of tree exhausts the stack.
  std::vector<Level> levels;
  if (!enter(files, root, path, levels, listings)) return visit(path, false);
  std::string child;  // each entry's path in turn, its memory kept from one to the next
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    const std::size_t at = level.next++;
    const EntryKind kind = level.entries.kind(at);
    if (kind != EntryKind::Regular && kind != EntryKind::Directory) continue;
    const bool regular = kind == EntryKind::Regular;
    child.assign(level.prefix);
    child += level.entries.name(at);
    // A subdirectory is walked where its name falls: enter puts it on top,
    // so its entries come before the rest of this level's (level is not
    // used again, as enter may move it). One that cannot be listed is
    // visited itself.
    if (!regular && beforeListing) beforeListing();
    if ((regular || !enter(files, root, child, levels, listings)) && !visit(child, true)) {
      return false;
    }
  }
  return true;
}

}  // namespace vorka
