#include "scan/shared_descriptors.h"

#include <cerrno>

namespace vorka {

template <typename Attempt>
int SharedDescriptors::withDescriptor(Attempt attempt) {
  for (;;) {
    std::uint64_t closesBefore = 0;
    {
      // Counted before the attempt: a thread that is refused while this
      // one is under way must wait for this descriptor too.
      const std::lock_guard<std::mutex> hold(lock_);
      ++held_;
      closesBefore = closes_;
    }
    const int error = attempt();
    if (error == 0) return 0;
    std::unique_lock<std::mutex> hold(lock_);
    --held_;
    someClosed_.notify_all();  // a thread waiting on this attempt sees it end
    if (error != EMFILE && error != ENFILE) return error;
    // A descriptor closed since this attempt: try again. Else wait for one
    // of those held or being taken to close; with none, the refusal is the
    // answer, as it is for one thread.
    if (closes_ == closesBefore && held_ > 0) {
      ++waiting_;
      if (onStarved_) {
        hold.unlock();
        onStarved_();
        hold.lock();
      }
      someClosed_.wait(hold, [&] { return closes_ != closesBefore || held_ == 0; });
      --waiting_;
    }
    if (closes_ == closesBefore) return error;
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

void SharedDescriptors::hold() {
  const std::lock_guard<std::mutex> hold(lock_);
  ++held_;
}

void SharedDescriptors::closed() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    --held_;
    ++closes_;
  }
  someClosed_.notify_all();
}

}  // namespace vorka
