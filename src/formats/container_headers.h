#pragma once
// Other containers' own headers at a file's start. A file that starts with
// one is that container, not an archive behind a stub: the archives it
// holds (a tar's members, a compressed stream's stored blocks) lie raw
// inside it, and the file is not theirs. Pure: it reads only through
// FileBytes.
#include "formats/file_bytes.h"

namespace vorka {

// Whether the file starts with one of these: a whole ustar or GNU tar
// header, its checksum right; a gzip member header (method 8, no reserved
// flag set); a bzip2 stream header and its first block's mark; the xz, 7z,
// RAR (1.5 and 5), cpio (the three character forms) and ar magic numbers.
bool startsWithContainerHeader(FileBytes& bytes);

}  // namespace vorka
