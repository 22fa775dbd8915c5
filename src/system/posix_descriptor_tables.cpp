// The descriptor tables of PosixFileSystem: a thread's table of its own
// (unshare(CLONE_FILES)), and descriptors carried from one table to
// another as SCM_RIGHTS messages over a pair of sequenced-packet sockets.
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "system/posix_file_system.h"

// ThreadSanitizer keeps one table of descriptors for the whole process:
// threads with tables of their own look to it like races on one descriptor
// (and it fails as it reports them). Built with it, every thread shares the
// table; the tests' fake seam still runs the pool with tables of its own.
#if defined(__SANITIZE_THREAD__)
#define VORKA_ONE_DESCRIPTOR_TABLE 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORKA_ONE_DESCRIPTOR_TABLE 1
#endif
#endif

namespace vorka {
namespace {

// Closes every descriptor from first to last: close_range where the kernel
// has it (Linux 5.9), else one by one up to the highest the table may hold.
[[maybe_unused]] void closeFrom(unsigned first, unsigned last) {
  if (first > last) return;
#ifdef SYS_close_range
  if (syscall(SYS_close_range, first, last, 0) == 0) return;
#endif
  const long most = sysconf(_SC_OPEN_MAX);
  const unsigned top = most > 0 && static_cast<unsigned long>(most) <= last + 1UL
                           ? static_cast<unsigned>(most - 1)
                           : last;
  for (unsigned handle = first; handle <= top; ++handle)
    ::close(static_cast<int>(handle));
}

}  // namespace

int PosixFileSystem::makeHandOver(int (&ends)[2]) {
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0) return 0;
  ends[0] = ends[1] = -1;
  return errno;
}

bool PosixFileSystem::takeOwnTable(int keep) {
#ifdef VORKA_ONE_DESCRIPTOR_TABLE
  (void)keep;
  return false;
#else
  if (keep < 0) return false;
  if (unshare(CLONE_FILES) != 0) return false;  // seccomp, EPERM, an old kernel
  // The copy holds every descriptor open at this moment: another thread's
  // list, streams and directories, standard output. Held here, a pipe would
  // not see its reader or writer go, and each would count in this table.
  // Standard error stays: a fault report of the C runtime (an abort's, a
  // sanitizer's) from this thread reaches the run's.
  const unsigned low = static_cast<unsigned>(std::min(keep, STDERR_FILENO));
  const unsigned high = static_cast<unsigned>(std::max(keep, STDERR_FILENO));
  if (low > 0) closeFrom(0, low - 1);
  if (high > low) closeFrom(low + 1, high - 1);
  closeFrom(high + 1, UINT_MAX);
  return true;
#endif
}

bool PosixFileSystem::handOver(int socket, int handle, std::uint64_t tag) {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  iovec part{&tag, sizeof tag};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* const header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &handle, sizeof handle);
  for (;;) {
    if (sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL) == sizeof tag) return true;
    if (errno != EINTR) return false;
  }
}

int PosixFileSystem::takeHandedOver(int socket, std::uint64_t& tag) {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  iovec part{&tag, sizeof tag};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got = 0;
  do {
    got = recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return -errno;
  if (got != sizeof tag) return -EPROTO;
  const cmsghdr* const header = CMSG_FIRSTHDR(&message);
  if ((message.msg_flags & MSG_CTRUNC) != 0 || header == nullptr ||
      header->cmsg_type != SCM_RIGHTS || header->cmsg_len != CMSG_LEN(sizeof(int))) {
    return -EMFILE;  // the kernel could not put it in this table
  }
  int handle = -1;
  std::memcpy(&handle, CMSG_DATA(header), sizeof handle);
  return handle;
}

}  // namespace vorka
