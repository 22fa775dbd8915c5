#include "threads/thread_footprint.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorka {
namespace {

// A thread's stack, set by makeThreadsLight.
constexpr std::size_t kStackBytes = 256 * 1024;
// What the run may still grow into besides: its window of names in flight
// (kWindowRoomBytes), a walk's batches ahead (64 of 16 KiB of paths, 1 MiB),
// the buffers of a list and of the output, with some to spare (1 MiB).
constexpr std::size_t kHeadroomBytes = kWindowRoomBytes + 2 * 1024 * 1024;
static_assert(kHeadroomBytes == 6656 * 1024);

}  // namespace

bool roomForAnotherThread() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY) return true;
  void* const room = mmap(nullptr, kStackBytes + kHeadroomBytes, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, kStackBytes + kHeadroomBytes);
  return true;
}

void makeThreadsLight() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (pthread_attr_setstacksize(&attributes, kStackBytes) == 0) {
    pthread_setattr_default_np(&attributes);
  }
  pthread_attr_destroy(&attributes);
#endif
}

}  // namespace vorka
