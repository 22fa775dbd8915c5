#pragma once
// The walk of -r on a thread of its own: listing a directory and sorting
// its names takes about as long as the workers take to examine its files,
// so the walk lists the next directories while the thread that gives the
// names passes on those listed before, and takes and writes their records.
#include <string>

#include "scan/engine/descriptor_gate.h"
#include "scan/names/tree_walk.h"
#include "system/file_system.h"

namespace vorka {

// Walks path beneath root by rules as walkTree does, listing through a ScanFiles of its own over
// system on a thread of its own (its listings and its start counted in
// gate), and calls visit on the calling thread with each path, in the
// walk's order. The walk runs up to 16,384 paths (about 1 MiB of them)
// ahead of visit, hands over the paths it has before each listing (which
// may wait for the disk), and stops when visit returns false. Returns what
// walkTree returns. Without a thread to be had, walks through files on the
// calling thread. A failure raised by the walk (memory that cannot be had)
// is raised here, once the walk's thread has ended; so is one raised by
// visit.
bool walkTreeAside(FileSystem& system, FileSystem& files, DescriptorGate& gate,
                   const WalkRoot& root, const std::string& path, const WalkRules& rules,
                   const VisitPath& visit);

}  // namespace vorka
