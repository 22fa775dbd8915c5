#pragma once
// Opening a path beneath an open directory without following a symbolic
// link at any of its parts and without leaving the directory: how a walk
// stays in its tree whatever is renamed or replaced by a link while it
// runs. openat2 with RESOLVE_NO_SYMLINKS and RESOLVE_BENEATH where the
// kernel has it (Linux 5.6), else openat part by part with O_NOFOLLOW.

namespace vorka {

// Opens relative beneath the open directory with flags (O_NOFOLLOW and
// O_CLOEXEC are added; relative empty: the directory itself). Returns the
// handle, or -errno: ELOOP for a symbolic link at any part, EXDEV for a
// path that would leave the directory (an absolute one, or ".."),
// ENOTDIR, ENOENT and the others as open gives them. EINTR is retried.
int openBeneath(int directory, const char* relative, int flags);

// openBeneath's way where the kernel has no openat2: openat part by part,
// each part but the last a directory, every part with O_NOFOLLOW.
int openBeneathPartByPart(int directory, const char* relative, int flags);

}  // namespace vorka
