#include "scan/shared_descriptors.h"

#include <cerrno>

namespace vorka {

OpenAnswer SharedDescriptors::open(FileSystem& files, const char* path,
                                   OpenAnswer (FileSystem::*openIt)(const char*)) {
  for (;;) {
    std::uint64_t closesBefore = 0;
    {
      // Counted before the open is tried: a thread that is refused while
      // this open is under way must wait for this file too.
      const std::lock_guard<std::mutex> hold(lock_);
      ++held_;
      closesBefore = closes_;
    }
    const OpenAnswer answer = (files.*openIt)(path);
    if (answer.handle >= 0) return answer;
    std::unique_lock<std::mutex> hold(lock_);
    --held_;
    someClosed_.notify_all();  // a thread waiting on this open sees it end
    if (answer.error != EMFILE && answer.error != ENFILE) return answer;
    // A file closed since this open was tried: try again. Else wait for
    // one of the files held or being opened to close; with none, the
    // refusal is the answer, as it is for one thread.
    someClosed_.wait(hold, [&] { return closes_ != closesBefore || held_ == 0; });
    if (closes_ == closesBefore) return answer;
  }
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
