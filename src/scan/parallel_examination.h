#pragma once
// The records of a batch of names, examined by several threads at once and
// kept in the order of the names: where the files are slow to reach (cold
// caches, network file systems), several opens and reads are under way at
// the same time.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scan/name_record.h"
#include "scan/scan_record.h"
#include "system/file_system.h"

namespace vorka {

// Makes a file system of its own for one thread.
using MakeFileSystem = std::function<std::unique_ptr<FileSystem>()>;

// A name to examine, and where it came from.
struct ScanName {
  std::string name;
  NameSource source = NameSource::Given;
};

// Fills records (resized to names.size()) with the record of each name, in
// the same order, as recordOfName gives it. The names are shared among at
// most jobs threads, the calling thread one of them, each taking the next
// name not yet taken, with a file system from makeFiles (its current
// directory asked once) and at most one file open at a time; an open
// refused for want of descriptors while another thread's file is open waits
// for a file to close and is tried again (SharedDescriptors). When a thread
// cannot be started (no thread or no memory for one to be had), the threads
// that could be do the work. A failure in a thread outside the examination
// of a name (memory for its file system or a record that cannot be had)
// stops the others taking names, and is raised again in the calling thread
// once every thread has ended; records is then incomplete.
void examineInParallel(const std::vector<ScanName>& names,
                       std::vector<std::optional<ScanRecord>>& records, int jobs,
                       const MakeFileSystem& makeFiles);

}  // namespace vorka
