#pragma once
// The directory a walk is beneath, whose handle the names found in it are
// opened beneath.
#include <cstdint>
#include <string>
#include <utility>

namespace vorka {

// The directory a walk is beneath: its handle, open for as long as a name
// found in it waits for its examination, and the prefix of the paths of
// its entries ("DIR/" for DIR, "DIR/" for "DIR/"). A name whose path to
// open begins with the prefix is opened beneath the handle by the rest.
// Its device and inode number tell it apart from a directory opened
// again by its path (a thread with a descriptor table of its own).
struct WalkRoot {
  WalkRoot() = default;
  WalkRoot(int open, std::string pathPrefix) : handle(open), prefix(std::move(pathPrefix)) {}

  int handle = -1;
  std::string prefix;
  std::string path;  // as it was opened
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The prefix of the paths of the entries of path, a walk's directory.
inline std::string walkPrefix(const std::string& path) {
  return path.empty() || path.back() == '/' ? path : path + '/';
}

}  // namespace vorka
