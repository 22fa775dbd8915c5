#include "identify/error_numbers.h"

namespace vorka {

std::int16_t openRefusalNumber(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return 76;
    case EACCES:
    case EPERM:
      return 75;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EROFS:
      return 70;  // a lease, lock or use held by another program
    case ENXIO:
    case ENODEV:
      return 68;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return 71;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return 72;
#endif
    case EIO:
      return 57;
    case ENOMEM:
      return 7;
    case ENAMETOOLONG:
      return 64;
    default:
      return 75;  // EMFILE, ENFILE and every other refusal
  }
}

std::int16_t readErrorNumber(int error, FileKind kind) {
  const bool device = kind == FileKind::CharacterDevice;
  switch (error) {
    case ENOMEM:
      return 14;
    case ENXIO:
    case ENODEV:
      return 68;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return 71;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return 72;
#endif
    case EIO:
      return 57;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      // The file is opened blocking, so this is a lock held elsewhere.
      return device ? 57 : 70;
    case EISDIR:
      return 75;  // the name designates a directory
    default:
      return device ? 57 : 75;
  }
}

std::int16_t currentDirectoryErrorNumber(int error) {
  // A current directory longer than any path the check allows.
  if (error == ERANGE || error == ENAMETOOLONG) return 64;
  return 68;  // removed, or otherwise not to be had
}

}  // namespace vorka
