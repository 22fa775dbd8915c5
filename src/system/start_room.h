#pragma once
// Room to start in: a check made at the program's entry, before the C
// library starts, of the address space a limit on it (ulimit -v) leaves.
// The statically linked C library takes memory before main (its thread
// block, its first heap) and, when the limit leaves none, dies of a null
// pointer or ends with a message of its own (status 127). Entered through
// vorka_start (the binary's entry point, where the build sets it), the
// program instead ends, when the room cannot be reserved, with its own
// out-of-memory answer through vorkaWithoutRoomToStart, which each
// program defines with endBeforeStart. Below the room the kernel needs to
// load the binary at all it refuses the exec itself, and ends the process
// by SIGSEGV before any of it runs.
#include <cstddef>

// For the functions that run at the entry: no stack guard, whose value is
// read from the thread block that the C library has not made yet.
#define VORKA_NO_STACK_GUARD __attribute__((no_stack_protector))

namespace vorka {

// The address space the statically linked C library takes before main,
// its thread block and its first heap (128 KiB of padding and what is
// asked), measured under ulimit -v as the room that the lowest limit at
// which it started left at the entry.
inline constexpr std::size_t kStartRoomBytes = 136 * 1024;

// Writes size bytes of text to descriptor and ends the process with
// status, by the system's calls alone: no memory, no C library.
[[noreturn]] void endBeforeStart(int descriptor, const char* text, std::size_t size, int status);

}  // namespace vorka

// Called at the entry when the room cannot be reserved; ends the
// process with endBeforeStart. Runs before the binary relocates itself:
// it may use no pointer stored in memory, only what the code addresses
// relative to itself (a local constant, a call).
extern "C" [[noreturn]] void vorkaWithoutRoomToStart();
