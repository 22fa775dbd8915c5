#include "system/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace vorka {

int writeAll(int handle, const char* bytes, std::size_t count) noexcept {
  while (count > 0) {
    const ssize_t written = ::write(handle, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace vorka
