#include "scan/parallel_examination.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "identify/header_probe.h"
#include "scan/current_directory_cache.h"
#include "scan/name_record.h"

namespace vorka {

void examineInParallel(const std::vector<std::string>& names, std::vector<ScanRecord>& records,
                       int jobs, const MakeFileSystem& makeFiles) {
  records.assign(names.size(), ScanRecord{});
  std::atomic<std::size_t> next{0};
  // Each slot of records is written by the one thread that took its name;
  // the joins below make every record visible to the caller.
  const auto work = [&] {
    const std::unique_ptr<FileSystem> own = makeFiles();
    CurrentDirectoryCache files(*own);
    OpenFile file(files);
    for (std::size_t at = next++; at < names.size(); at = next++) {
      records[at] = recordOfName(files, file, names[at]);
    }
  };
  std::vector<std::thread> helpers;
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(jobs), names.size());
  for (std::size_t i = 1; i < wanted; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: fewer do the work
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace vorka
