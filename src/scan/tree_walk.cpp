/*
 * Lists one directory, sorts its entries, then calls visit on regular files and itself on
 * subdirectories; a false from either ends the loop at every level above.
 */
#include "scan/tree_walk.h"

#include <algorithm>
#include <vector>

namespace vorka {

bool walkTree(FileSystem& files, const std::string& path, const VisitPath& visit) {
  std::vector<DirectoryEntry> entries;
  if (files.listDirectory(path.c_str(), entries) != 0) return visit(path);
  // std::string compares as unsigned bytes: the byte order of the names.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  // The path "a" gives "a/" and "/" stays "/", so no slash is doubled; an empty path stays empty,
  // since a slash would make its children absolute.
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + '/';
  for (const DirectoryEntry& entry : entries) {
    if (entry.kind != EntryKind::Regular && entry.kind != EntryKind::Directory) continue;
    const std::string child = prefix + entry.name;
    const bool going = entry.kind == EntryKind::Regular ? visit(child)
                                                        : walkTree(files, child, visit);
    if (!going) return false;
  }
  return true;
}

}  // namespace vorka
