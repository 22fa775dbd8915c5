#include "system/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorka {
namespace {

// Whether the kernel answered openat2 with ENOSYS (or a filter refused
// it): from then on every open goes part by part.
std::atomic<bool> noOpenat2{false};

int openat2Beneath(int directory, const char* path, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
  for (;;) {
    const long handle = syscall(SYS_openat2, directory, path, &how, sizeof how);
    if (handle >= 0) return static_cast<int>(handle);
    // RESOLVE_BENEATH answers EAGAIN when a rename elsewhere raced the
    // lookup: it may be tried again.
    if (errno != EINTR && errno != EAGAIN) return -errno;
  }
}

int openatRetried(int directory, const char* name, int flags) {
  for (;;) {
    const int handle = ::openat(directory, name, flags);
    if (handle >= 0 || errno != EINTR) return handle >= 0 ? handle : -errno;
  }
}

// Opens path part by part, each part but the last as a directory.
int openPartByPart(int directory, std::string_view path, int flags) {
  int at = directory;
  std::string part;
  std::size_t start = 0;
  for (;;) {
    while (start < path.size() && path[start] == '/')
      ++start;
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::size_t next = end;
    while (next < path.size() && path[next] == '/')
      ++next;
    const bool last = next >= path.size();
    part.assign(path.substr(start, end - start));
    if (part.empty()) part = ".";
    if (part == "..") {
      if (at != directory) ::close(at);
      return -EXDEV;
    }
    int handle = openatRetried(at, part.c_str(),
                               last ? flags : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A link opened as a directory with O_NOFOLLOW answers ENOTDIR: it is
    // the link that refuses, as openat2 says.
    struct stat status {};
    if (handle == -ENOTDIR && fstatat(at, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode)) {
      handle = -ELOOP;
    }
    if (at != directory) ::close(at);
    if (handle < 0 || last) return handle;
    at = handle;
    start = next;
  }
}

}  // namespace

int openBeneath(int directory, const char* relative, int flags) {
  if (!noOpenat2.load(std::memory_order_relaxed) && relative[0] != '/') {
    const int handle = openat2Beneath(directory, relative[0] == '\0' ? "." : relative,
                                      flags | O_NOFOLLOW | O_CLOEXEC);
    if (handle != -ENOSYS && handle != -EPERM) return handle;
    noOpenat2.store(true, std::memory_order_relaxed);
  }
  return openBeneathPartByPart(directory, relative, flags);
}

int openBeneathPartByPart(int directory, const char* relative, int flags) {
  if (relative[0] == '/') return -EXDEV;
  return openPartByPart(directory, relative[0] == '\0' ? "." : relative,
                        flags | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace vorka
