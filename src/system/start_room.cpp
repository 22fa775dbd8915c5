#include "system/start_room.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__)
namespace vorka {
namespace {

// One system call, with no errno (there is no thread block yet): the
// kernel's answer, -4095 to -1 for an error.
VORKA_NO_STACK_GUARD long systemCall(long number, long a = 0, long b = 0, long c = 0, long d = 0,
                                     long e = 0, long f = 0) {
  long answer;
  register long r10 asm("r10") = d;
  register long r8 asm("r8") = e;
  register long r9 asm("r9") = f;
  asm volatile("syscall"
               : "=a"(answer)
               : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
               : "rcx", "r11", "memory");
  return answer;
}

}  // namespace

VORKA_NO_STACK_GUARD void endBeforeStart(int descriptor, const char* text, std::size_t size,
                                         int status) {
  while (size > 0) {
    const long written =
        systemCall(SYS_write, descriptor, reinterpret_cast<long>(text), static_cast<long>(size));
    if (written == -4 /* EINTR */) continue;
    if (written <= 0) break;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
  for (;;)
    systemCall(SYS_exit_group, status);
}

}  // namespace vorka

// Reserves the room for a moment, inaccessible and never touched, as a
// thread's room is asked for (thread_footprint): the limit counts it.
extern "C" [[gnu::used]] VORKA_NO_STACK_GUARD void vorkaCheckStartRoom() {
  const long size = static_cast<long>(vorka::kStartRoomBytes);
  const long room = vorka::systemCall(SYS_mmap, 0, size, PROT_NONE,
                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room < 0 && room > -4096) vorkaWithoutRoomToStart();
  vorka::systemCall(SYS_munmap, room, size);
}

// The entry: the stack as the kernel laid it (argc, argv, the environment)
// is left as it is, and the C library's own entry, _start, follows the
// check. %rdx (a loader's function for the exit; none here) is kept
// across the call.
asm(R"(
        .text
        .globl vorka_start
        .type vorka_start, @function
vorka_start:
        endbr64
        mov %rdx, %r12
        call vorkaCheckStartRoom
        mov %r12, %rdx
        jmp _start
        .size vorka_start, .-vorka_start
)");

#else

namespace vorka {

// Elsewhere the binary is entered as the C library has it, and nothing
// calls this.
void endBeforeStart(int descriptor, const char* text, std::size_t size, int status) {
  static_cast<void>(write(descriptor, text, size));
  _exit(status);
}

}  // namespace vorka

#endif
