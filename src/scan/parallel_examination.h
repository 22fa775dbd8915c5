#pragma once
// The records of a batch of names, examined by several threads at once and
// kept in the order of the names: where the files are slow to reach (cold
// caches, network file systems), several opens and reads are under way at
// the same time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scan/scan_record.h"
#include "system/file_system.h"

namespace vorka {

// Makes a file system of its own for one thread.
using MakeFileSystem = std::function<std::unique_ptr<FileSystem>()>;

// Fills records (resized to names.size()) with the record of each name, in
// the same order, as recordOfName gives it. The names are shared among at
// most jobs threads, the calling thread one of them, each taking the next
// name not yet taken, with a file system from makeFiles (its current
// directory asked once) and at most one file open at a time. When a thread
// cannot be started (no thread or no memory for one to be had), the threads
// that could be do the work. A failure in a thread outside the examination
// of a name (memory for its file system or a record that cannot be had)
// stops the others taking names, and is raised again in the calling thread
// once every thread has ended; records is then incomplete.
void examineInParallel(const std::vector<std::string>& names, std::vector<ScanRecord>& records,
                       int jobs, const MakeFileSystem& makeFiles);

}  // namespace vorka
