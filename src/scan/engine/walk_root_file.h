#pragma once
// The directory a walk is beneath, open through one thread's files: its
// descriptor standing while the names found in it wait for their turn.
#include <string>

#include "scan/engine/counted_files.h"
#include "scan/engine/descriptor_gate.h"
#include "scan/record/walk_root.h"
#include "system/file_system.h"

namespace vorka {

class WalkRootFile {
 public:
  // Opens path as a walk's directory (openDirectory) through system, its
  // descriptor taken by counted and standing until close; the one open
  // before is closed first. The walk's root, or none when path is no
  // directory to walk.
  const WalkRoot* open(FileSystem& system, CountedFiles& counted, const std::string& path) {
    close(system);
    const OpenAnswer answer =
        counted.open(lease_, [&] { return system.openDirectory(path.c_str()); });
    if (answer.handle < 0) return nullptr;
    lease_.stand();  // held until every name found beneath it is examined
    walk_.handle = answer.handle;
    walk_.prefix = walkPrefix(path);
    walk_.path = path;
    const FileFacts facts = system.fileFacts(answer.handle);
    walk_.device = facts.device;
    walk_.inode = facts.inode;
    return &walk_;
  }
  // Closes it through system, when it is open: its lease ends after.
  void close(FileSystem& system) {
    if (walk_.handle < 0) return;
    system.close(walk_.handle);
    walk_.handle = -1;
    lease_.letGo();
  }

 private:
  DescriptorLease lease_;
  WalkRoot walk_;  // its handle (-1: none open) and the prefix of its paths
};

}  // namespace vorka
