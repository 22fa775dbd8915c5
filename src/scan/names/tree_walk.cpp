#include "scan/names/tree_walk.h"

#include <algorithm>
#include <cstdint>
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

// Whether the walk takes an entry of this kind found at depth, whose path
// (NUL-ended) is path, its part below the walked directory belowName bytes
// in: a regular file it visits, or a directory it lists.
bool takes(const WalkRules& rules, EntryKind kind, std::size_t depth, const char* path,
           std::size_t belowName) {
  if (kind == EntryKind::Regular) {
    if (!rules.visitsFileAt(depth)) return false;
  } else if (kind == EntryKind::Directory) {
    if (!rules.entersDirectoryAt(depth)) return false;
  } else {
    return false;
  }
  return !rules.excludes(path, belowName, kind == EntryKind::Directory);
}

// What came of a directory the walk went to enter.
enum class Entering {
  Entered,          // listed, and on top of the levels
  Refused,          // its listing was refused: it is visited itself
  OnAnotherDevice,  // listed on another device than the walk's: passed over
};

// Lists the directory of path (beneath root by the part after root's
// prefix) and puts it on top of levels, unless the rules pass over the
// device it tells: device is the walk's, none for the walk's own directory,
// whose listing sets it. Levels stay as they were unless it is entered.
Entering enter(FileSystem& files, const WalkRoot& root, const WalkRules& rules,
               const std::string& path, std::vector<Level>& levels, WalkListings* listings,
               std::optional<std::uint64_t>& device) {
  DirectoryListing entries;
  const std::string relative =
      path.size() >= root.prefix.size() ? path.substr(root.prefix.size()) : std::string();
  std::optional<int> answer;
  if (listings) answer = listings->take(relative, entries);
  if (!answer) {
    answer =
        files.listDirectoryBeneath(root.handle, relative.c_str(), entries, rules.oneFileSystem());
    if (*answer == 0) entries.sortByName();
  }
  if (*answer != 0) return Entering::Refused;
  if (rules.oneFileSystem()) {
    // A listing that tells no device is taken for another's: the walk
    // never leaves its file system.
    if (!device) {
      device = entries.device();
    } else if (entries.device() != device) {
      return Entering::OnAnotherDevice;
    }
  }
  levels.push_back(Level{walkPrefix(path), std::move(entries)});
  if (listings) {
    const DirectoryListing& entered = levels.back().entries;
    const std::size_t depth = levels.size();
    const std::string& prefix = levels.back().prefix;
    listings->entered(relative, entered, [&](std::size_t at) {
      return entered.kind(at) == EntryKind::Directory &&
             takes(rules, EntryKind::Directory, depth,
                   (prefix + std::string(entered.name(at))).c_str(), root.prefix.size());
    });
  }
  return Entering::Entered;
}

}  // namespace

bool walkTree(FileSystem& files, const WalkRoot& root, const std::string& path,
              const WalkRules& rules, const VisitPath& visit,
              const std::function<void()>& beforeListing, WalkListings* listings) {
  if (!rules.walks()) return visit(path, false);
  // The directories the walk is in, the deepest last: held here rather than
  // on the call stack, so that no depth of tree exhausts the stack.
  std::vector<Level> levels;
  std::optional<std::uint64_t> device;  // the walk's, with one file system
  if (enter(files, root, rules, path, levels, listings, device) != Entering::Entered) {
    return visit(path, false);
  }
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
    // The entries of the deepest level lie one deeper than it.
    if (!takes(rules, kind, levels.size(), child.c_str(), root.prefix.size())) continue;
    if (regular) {
      if (!visit(child, true)) return false;
      continue;
    }
    // A subdirectory is walked where its name falls: enter puts it on top,
    // so its entries come before the rest of this level's (level is not
    // used again, as enter may move it). One that cannot be listed is
    // visited itself.
    if (beforeListing) beforeListing();
    if (enter(files, root, rules, child, levels, listings, device) == Entering::Refused &&
        !visit(child, true)) {
      return false;
    }
  }
  return true;
}

}  // namespace vorka
