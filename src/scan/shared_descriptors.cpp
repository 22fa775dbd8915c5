#include "scan/shared_descriptors.h"

#include <cerrno>

namespace vorka {

template <typename Attempt>
int SharedDescriptors::withDescriptor(Attempt attempt) {
  for (;;) {
    // Counted before the attempt: a thread that is refused while this one
    // is under way must wait for this descriptor too.
    held_.fetch_add(1);
    const std::uint64_t closesBefore = closes_.load();
    const int error = attempt();
    if (error == 0) return 0;
    held_.fetch_sub(1);
    wakeWaiters();  // a thread waiting on this attempt sees it end
    if (error != EMFILE && error != ENFILE) return error;
    // A descriptor closed since this attempt: try again. Else wait for one
    // of those held or being taken to close; with none, the refusal is the
    // answer, as it is for one thread.
    const auto settled = [&] { return closes_.load() != closesBefore || held_.load() == 0; };
    waiting_.fetch_add(1);
    if (!settled()) {
      if (onStarved_) onStarved_();
      std::unique_lock<std::mutex> hold(lock_);
      someClosed_.wait(hold, settled);
    }
    waiting_.fetch_sub(1);
    if (closes_.load() == closesBefore) return error;
  }
}

OpenAnswer SharedDescriptors::open(FileSystem& files, const char* path,
                                   OpenAnswer (FileSystem::*openIt)(const char*)) {
  OpenAnswer answer;
  withDescriptor([&] {
    answer = (files.*openIt)(path);
    return answer.handle >= 0 ? 0 : answer.error;
  });
  return answer;
}

int SharedDescriptors::list(FileSystem& files, const char* path, DirectoryListing& into) {
  const int error = withDescriptor([&] { return files.listDirectory(path, into); });
  if (error == 0) closed();  // the listing has closed its directory
  return error;
}

void SharedDescriptors::hold() { held_.fetch_add(1); }

void SharedDescriptors::closed() {
  closes_.fetch_add(1);
  held_.fetch_sub(1);
  wakeWaiters();
}

void SharedDescriptors::wakeWaiters() {
  if (waiting_.load() == 0) return;
  // Taken and let go before the notice: a waiter that has read the counts
  // under lock_ is then asleep on someClosed_, and is woken.
  { const std::lock_guard<std::mutex> hold(lock_); }
  someClosed_.notify_all();
}

}  // namespace vorka
