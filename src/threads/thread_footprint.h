#pragma once
// What each thread a process starts costs it, set once before any starts.
#include <cstddef>

namespace vorka {

// The room kept for a run's window of names in flight when it is full
// (roomForAnotherThread): its slots, whose size the window checks against
// this (ordered_window.h), 16,384 of 280 bytes on x86-64, 4.4 MiB.
inline constexpr std::size_t kWindowRoomBytes = 4608 * 1024;

// Makes the threads started from now on light: stacks of 256 KiB rather
// than the C library's default (the stack limit, commonly 8 MiB), and, with
// the GNU C library, one memory arena shared by every thread. Each further
// arena reserves 64 MiB of address space, so under an address-space limit
// (ulimit -v) the threads would take the memory the run needs; and the
// first time the library shrinks one it opens /proc/sys/vm/overcommit_memory,
// a descriptor of its own that, under a tight descriptor limit, can take
// the one a worker needs. Call it while the process has one thread. Where
// the C library offers neither setting, nothing changes.
void makeThreadsLight();

// Whether the address space (ulimit -v) leaves room for one more thread's
// stack and, beside it, for what the run still needs to grow into (its
// window of names, kWindowRoomBytes; a walk's batches; its buffers: 6.5 MiB
// in all): a thread that would take that room
// would make the run fail where fewer threads go on. Asked by reserving the
// room for a moment, with no descriptor and no memory touched.
bool roomForAnotherThread();

}  // namespace vorka
