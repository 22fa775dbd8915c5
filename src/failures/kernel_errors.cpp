#include "failures/kernel_errors.h"

#include <cerrno>
#include <cstring>

namespace vorka {
namespace {

// The answers that mean the same at the open and at the read: the device or
// its medium failed.
std::optional<ErrorNumber> deviceOrMediumNumber(int error) {
  switch (error) {
    case ENXIO:
    case ENODEV:
      return ErrorNumber::DeviceUnavailable;  // a device without its unit, a socket
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return ErrorNumber::DiskNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return ErrorNumber::DiskMediaError;
#endif
    case EIO:
      return ErrorNumber::DeviceIoError;
    default:
      return std::nullopt;
  }
}

}  // namespace

ErrorNumber openRefusalNumber(int error) {
  if (const std::optional<ErrorNumber> device = deviceOrMediumNumber(error)) return *device;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
      return ErrorNumber::PathFileAccessError;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return ErrorNumber::PermissionDenied;  // a lease, lock or use held by another program
    case EROFS:
      return ErrorNumber::PermissionDenied;  // write protection
    case ENOMEM:
      return ErrorNumber::OutOfMemory;
    case ENAMETOOLONG:
      return ErrorNumber::BadFileName;
    default:
      return ErrorNumber::PathFileAccessError;  // EMFILE, ENFILE and every other refusal
  }
}

ErrorNumber readErrorNumber(int error, FileKind kind) {
  if (const std::optional<ErrorNumber> device = deviceOrMediumNumber(error)) return *device;
  const bool device = kind == FileKind::CharacterDevice;
  switch (error) {
    case ENOMEM:
      return ErrorNumber::OutOfStringSpace;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      // A pipe or device without bytes is waited for, so this is a lock
      // held elsewhere.
      return device ? ErrorNumber::DeviceIoError : ErrorNumber::PermissionDenied;
    case EISDIR:
      return ErrorNumber::PathFileAccessError;  // the name designates a directory
    default:
      return device ? ErrorNumber::DeviceIoError : ErrorNumber::PathFileAccessError;
  }
}

namespace {

struct ErrnoNameRow {
  int error;
  std::string_view name;
};

// The errnos of an open for reading, a read, getcwd and a write, by name,
// among them those of network and removable storage. EWOULDBLOCK has
// EAGAIN's value, and is given as EAGAIN.
constexpr ErrnoNameRow kErrnoNames[] = {
    {EPERM, "EPERM"},
    {ENOENT, "ENOENT"},
    {EINTR, "EINTR"},
    {EIO, "EIO"},
    {ENXIO, "ENXIO"},
    {EBADF, "EBADF"},
    {EAGAIN, "EAGAIN"},
    {ENOMEM, "ENOMEM"},
    {EACCES, "EACCES"},
    {EFAULT, "EFAULT"},
    {EBUSY, "EBUSY"},
    {EEXIST, "EEXIST"},
    {ENODEV, "ENODEV"},
    {ENOTDIR, "ENOTDIR"},
    {EISDIR, "EISDIR"},
    {EINVAL, "EINVAL"},
    {ENFILE, "ENFILE"},
    {EMFILE, "EMFILE"},
    {ETXTBSY, "ETXTBSY"},
    {EFBIG, "EFBIG"},
    {ENOSPC, "ENOSPC"},
    {EROFS, "EROFS"},
    {EPIPE, "EPIPE"},
    {ERANGE, "ERANGE"},
    {EDEADLK, "EDEADLK"},
    {ENAMETOOLONG, "ENAMETOOLONG"},
    {ENOLCK, "ENOLCK"},
    {ELOOP, "ELOOP"},
    {EOVERFLOW, "EOVERFLOW"},
    {EOPNOTSUPP, "EOPNOTSUPP"},
    {ECONNRESET, "ECONNRESET"},
    {ETIMEDOUT, "ETIMEDOUT"},
    {EHOSTDOWN, "EHOSTDOWN"},
    {EHOSTUNREACH, "EHOSTUNREACH"},
    {ESTALE, "ESTALE"},
    {EDQUOT, "EDQUOT"},
#ifdef ENOMEDIUM
    {ENOMEDIUM, "ENOMEDIUM"},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, "EMEDIUMTYPE"},
#endif
#ifdef EREMOTEIO
    {EREMOTEIO, "EREMOTEIO"},
#endif
#ifdef ENOKEY
    {ENOKEY, "ENOKEY"},
#endif
#ifdef EKEYREVOKED
    {EKEYREVOKED, "EKEYREVOKED"},
#endif
};

}  // namespace

std::string_view errnoName(int error) {
  for (const ErrnoNameRow& row : kErrnoNames) {
    if (row.error == error) return row.name;
  }
  return {};
}

void appendSystemErrorWords(std::string& into, int error) {
  into += std::strerror(error);
  into += " (";
  const std::string_view name = errnoName(error);
  if (name.empty()) {
    into += "errno ";
    into += std::to_string(error);
  } else {
    into += name;
  }
  into += ')';
}

ErrorNumber currentDirectoryErrorNumber(int) {
  // Removed, or otherwise not to be had: whatever its length, a current
  // directory that exists is had, and its length is the name check's.
  return ErrorNumber::DeviceUnavailable;
}

}  // namespace vorka
