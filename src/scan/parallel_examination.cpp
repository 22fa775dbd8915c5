#include "scan/parallel_examination.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "examine/header_probe.h"
#include "examine/run_time_error.h"
#include "examine/trap_failure.h"
#include "scan/current_directory_cache.h"
#include "scan/name_record.h"
#include "scan/shared_descriptors.h"

namespace vorka {

void examineInParallel(const std::vector<ScanName>& names,
                       std::vector<std::optional<ScanRecord>>& records, int jobs,
                       const MakeFileSystem& makeFiles) {
  records.assign(names.size(), std::nullopt);
  SharedDescriptors descriptors;
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::optional<RunTimeError> failure;  // the first a thread raised, for the caller
  // Each slot of records is written by the one thread that took its name;
  // the joins below make every record visible to the caller. A failure
  // (memory for the thread's file system or a record that cannot be had)
  // must not leave its thread, which would end the process: it is kept,
  // the other threads take no more names, and it is raised again here once
  // every thread has been joined.
  const auto work = [&] {
    const std::optional<RunTimeError> raised = trapFailure([&] {
      std::optional<SharedDescriptors::StartingThread> starting(std::in_place, descriptors);
      const std::unique_ptr<FileSystem> own = makeFiles();
      DescriptorSharingFiles shared(*own, descriptors);
      CurrentDirectoryCache files(shared);
      OpenFile file(files);
      starting.reset();
      for (std::size_t at = next++; at < names.size(); at = next++) {
        records[at] = recordOfName(files, file, names[at].name, names[at].source);
      }
    });
    if (!raised) return;
    next = names.size();
    const std::lock_guard<std::mutex> hold(failureLock);
    if (!failure) failure = raised;
  };
  std::vector<std::thread> helpers;
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(jobs), names.size());
  helpers.reserve(wanted);  // before any thread starts, so that none is left unjoined
  for (std::size_t i = 1; i < wanted; ++i) {
    bool started = false;
    try {
      // No memory for one more thread is no failure either.
      trapFailure([&] {
        helpers.emplace_back(work);
        started = true;
      });
    } catch (const std::system_error&) {
    }
    if (!started) break;  // no more threads to be had: fewer do the work
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) raiseError(failure->errorNumber, failure->site);
}

}  // namespace vorka
