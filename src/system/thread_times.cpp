#include "system/thread_times.h"

#include <sys/resource.h>

namespace vorka {

ThreadTimes callingThreadTimes() {
  struct rusage usage {};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return {};
  const auto nanoseconds = [](const timeval& time) {
    return static_cast<std::uint64_t>(time.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(time.tv_usec) * 1'000u;
  };
  return {nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime),
          static_cast<std::uint64_t>(usage.ru_nvcsw)};
}

}  // namespace vorka
