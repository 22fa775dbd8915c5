#pragma once
// The directory a walk is beneath, whose handle the names found in it are
// opened beneath.
#include <string>

namespace vorka {

// The directory a walk is beneath: its handle, open for as long as a name
// found in it waits for its examination, and the prefix of the paths of
// its entries ("DIR/" for DIR, "DIR/" for "DIR/"). A name whose path to
// open begins with the prefix is opened beneath the handle by the rest.
struct WalkRoot {
  int handle = -1;
  std::string prefix;
};

// The prefix of the paths of the entries of path, a walk's directory.
inline std::string walkPrefix(const std::string& path) {
  return path.empty() || path.back() == '/' ? path : path + '/';
}

}  // namespace vorka
