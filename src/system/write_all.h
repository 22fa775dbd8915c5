#pragma once
// Writing a whole buffer to a descriptor.
#include <cstddef>

namespace vorka {

// Writes all count bytes at bytes to handle, in as many writes as it takes:
// a write interrupted by a signal (EINTR) is made again, and a short one is
// followed by another with the rest. Returns 0 once every byte is written,
// else the errno of the write that failed; the bytes before it are written.
// A write that takes no byte at all counts as failed, with EIO, rather
// than being tried for ever. Makes only write calls, so that a signal
// handler may call it.
int writeAll(int handle, const char* bytes, std::size_t count) noexcept;

}  // namespace vorka
