#include "system/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "system/mandatory_lock.h"
#include "system/open_beneath.h"

namespace vorka {
namespace {

// Non-blocking, so that the open itself never waits: not for a lease or a
// lock held by another program (refused at once with EWOULDBLOCK), not for
// a terminal's carrier, not for a FIFO's writer. Reads wait as they must,
// in PosixFileSystem::read.
constexpr int kOpenFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

bool isFifo(int handle) {
  struct stat status {};
  return fstat(handle, &status) == 0 && S_ISFIFO(status.st_mode);
}

// What a FIFO that read as ended holds now. The kernel reports a hang-up
// only once a writer has come after the open, so a FIFO opened without
// waiting reads as ended, with neither bytes nor a hang-up, until its first
// writer comes.
enum class FifoState { Bytes, Ended, NoWriterYet };

// The state of the FIFO handle; with wait, waits for the first writer
// when none has come (it then delivers bytes, or leaves without any).
FifoState fifoState(int handle, bool wait) {
  pollfd ready{handle, POLLIN, 0};
  while (poll(&ready, 1, wait ? -1 : 0) < 0) {
    if (errno != EINTR) return FifoState::Ended;
  }
  if ((ready.revents & POLLIN) != 0) return FifoState::Bytes;
  if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return FifoState::Ended;
  return FifoState::NoWriterYet;
}

// Whether a refused read of the regular file handle is a lock held
// elsewhere: only a file marked for mandatory locking (set-group-ID without
// group execute) can be locked against a read, and Linux has had no
// mandatory locks since 5.15. Any other regular file that refuses for want
// of bytes (a kernel message or trace pipe) is waited for.
bool lockedAgainstReading(int handle) {
  struct stat status {};
  return fstat(handle, &status) == 0 && markedForMandatoryLocking(status.st_mode);
}

// Makes reads of handle wait for bytes, as they would had it been opened
// so: from then on a read answers with bytes, the end of the file when the
// writer has gone, or a failure. Only this program's open file is changed.
// Waiting in read rather than in poll also waits on a device that does not
// support poll, which poll would report ready at once and again.
int readWaiting(int handle) {
  const int flags = fcntl(handle, F_GETFL);
  if (flags < 0 || fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) < 0) return errno;
  return 0;
}

// The kind of the entry name of the open directory handle, from its
// d_type, or from lstat when the file system leaves that unknown.
EntryKind entryKindOf(int directory, const dirent& entry) {
  unsigned char type = entry.d_type;
  if (type == DT_UNKNOWN) {
    struct stat status {};
    if (fstatat(directory, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
      return EntryKind::Other;
    type = IFTODT(status.st_mode);
  }
  switch (type) {
    case DT_REG:
      return EntryKind::Regular;
    case DT_DIR:
      return EntryKind::Directory;
    case DT_LNK:
      return EntryKind::SymbolicLink;
    default:
      return EntryKind::Other;
  }
}

// Opens path with flags, EINTR retried.
OpenAnswer openWith(const char* path, int flags) {
  for (;;) {
    const int handle = ::open(path, flags);
    if (handle >= 0) return {handle, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

}  // namespace

OpenAnswer PosixFileSystem::openForReading(const char* path) { return openWith(path, kOpenFlags); }

OpenAnswer PosixFileSystem::openEntryForReading(const char* path) {
  return openWith(path, kOpenFlags | O_NOFOLLOW);
}

FileFacts PosixFileSystem::fileFacts(int handle) {
  struct stat status {};
  if (fstat(handle, &status) != 0) return {FileKind::Other, 0, errno};
  const std::uint64_t size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  if (S_ISREG(status.st_mode)) {
    return {FileKind::Regular, size, 0, static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino)};
  }
  if (S_ISDIR(status.st_mode)) {
    return {FileKind::Directory, 0, 0, static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino)};
  }
  if (S_ISCHR(status.st_mode)) return {FileKind::CharacterDevice, 0, 0};
  return {FileKind::Other, 0, 0};
}

bool PosixFileSystem::isDirectory(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool PosixFileSystem::entryExists(const char* path) {
  return faccessat(AT_FDCWD, path, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {

// Reads up to count bytes of handle, opened without waiting, as
// PosixFileSystem::read does, or with mayWait false as readWithoutWaiting.
ReadAnswer readBytes(int handle, std::uint8_t* into, std::size_t count, bool mayWait) {
  for (;;) {
    const ssize_t got = ::read(handle, into, count);
    if (got > 0) return {static_cast<std::size_t>(got), 0};
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) {
      // The end of the file, unless it is a FIFO that has had no writer
      // yet (or one came since the read).
      if (!isFifo(handle)) return {0, 0};
      switch (fifoState(handle, false)) {
        case FifoState::Bytes:
          continue;
        case FifoState::Ended:
          return {0, 0};
        case FifoState::NoWriterYet:
          if (!mayWait) return {0, EAGAIN, true, true};
          if (fifoState(handle, true) == FifoState::Ended) return {0, 0};
          continue;
      }
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, errno};
    // No bytes yet: a pipe or FIFO whose writer is there, a terminal, a
    // device or a kernel pipe. Read on as a blocking read would, until
    // bytes come or the writer goes.
    if (lockedAgainstReading(handle)) return {0, EAGAIN};
    if (!mayWait) return {0, EAGAIN, true};
    if (const int error = readWaiting(handle); error != 0) return {0, error};
  }
}

}  // namespace

ReadAnswer PosixFileSystem::read(int handle, std::uint8_t* into, std::size_t count) {
  return readBytes(handle, into, count, true);
}

ReadAnswer PosixFileSystem::readWithoutWaiting(int handle, std::uint8_t* into, std::size_t count) {
  return readBytes(handle, into, count, false);
}

bool PosixFileSystem::readWouldWait(int handle) {
  // poll answers for the handle as it is now, whatever its open file's
  // O_NONBLOCK flag says: readWaiting clears that flag, standard input
  // comes without it, and another program may share the open file. A FIFO
  // before its first writer reports nothing yet, as one whose writer has
  // sent nothing: a read waits for either.
  pollfd ready{handle, POLLIN, 0};
  for (;;) {
    const int count = poll(&ready, 1, 0);
    if (count >= 0) return count == 0;
    if (errno != EINTR) return false;  // the read reports the failure
  }
}

ReadAnswer PosixFileSystem::readAt(int handle, std::uint64_t offset, std::uint8_t* into,
                                   std::size_t count) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return {0, 0};
  for (;;) {
    const ssize_t got = ::pread(handle, into, count, static_cast<off_t>(offset));
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

void PosixFileSystem::close(int handle) { ::close(handle); }

int PosixFileSystem::currentDirectory(std::string& into) {
  // The kernel answers for a directory of up to a page in one call. It
  // writes straight into the answer's own memory, off the stack, so that a
  // small stack limit is no obstacle. A longer directory only the C
  // library's walk up through the parent directories can find.
  into.resize(PATH_MAX);
  const long got = syscall(SYS_getcwd, into.data(), into.size());
  if (got > 0 && into[0] == '/') {
    into.resize(std::strlen(into.c_str()));
    return 0;
  }
  into.clear();
  if (got < 0 && errno != ENAMETOOLONG && errno != ERANGE) return errno;
  const std::unique_ptr<char, decltype(&std::free)> walked(getcwd(nullptr, 0), &std::free);
  if (walked == nullptr) return errno;
  into.assign(walked.get());
  return 0;
}

SerialPortAnswer PosixFileSystem::serialPort(int index) {
  // The port is only looked at: opening a serial device raises its modem
  // lines, so the UART type comes from the kernel's description in sysfs.
  char device[32];
  char type[48];
  std::snprintf(device, sizeof device, "/dev/ttyS%d", index);
  std::snprintf(type, sizeof type, "/sys/class/tty/ttyS%d/type", index);
  SerialPortAnswer answer;
  struct stat status {};
  answer.deviceExists = stat(device, &status) == 0 && S_ISCHR(status.st_mode);
  if (!answer.deviceExists) return answer;
  const int handle = ::open(type, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return answer;
  char text[16] = {};
  const ssize_t got = ::read(handle, text, sizeof text - 1);
  ::close(handle);
  answer.hasUart = got > 0 && std::strtol(text, nullptr, 10) != 0;
  return answer;
}

OpenAnswer PosixFileSystem::openDirectory(const char* path) {
  return openWith(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
}

OpenAnswer PosixFileSystem::openEntryBeneath(int directory, const char* relative) {
  const int handle = openBeneath(directory, relative, kOpenFlags);
  return handle >= 0 ? OpenAnswer{handle, 0} : OpenAnswer{-1, -handle};
}

int PosixFileSystem::listDirectoryBeneath(int directory, const char* relative,
                                          DirectoryListing& into, bool withDevice) {
  const int handle = openBeneath(directory, relative, O_RDONLY | O_DIRECTORY | O_NOCTTY);
  if (handle < 0) return -handle;
  if (withDevice) {
    // Of the handle just opened: the directory listed, whatever its path
    // names by now.
    struct stat status {};
    if (fstat(handle, &status) != 0) {
      const int error = errno;
      ::close(handle);
      return error;
    }
    into.setDevice(static_cast<std::uint64_t>(status.st_dev));
  }
  DIR* const listing = fdopendir(handle);
  if (listing == nullptr) {
    const int error = errno;
    ::close(handle);
    return error;
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* const entry = readdir(listing);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!into.add(name, entryKindOf(handle, *entry))) {
      error = ENOMEM;
      break;
    }
  }
  closedir(listing);
  return error;
}

}  // namespace vorka
