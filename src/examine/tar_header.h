#pragma once
// Whether a file starts with a tar header, which the ZIP checks ask of a
// ZIP archive found inside a file: a tar archive holds its members as they
// are, and a member is no archive of the file's own. Pure: it reads only
// through FileBytes.
#include "examine/file_bytes.h"

namespace vorka {

// Whether the file's first 512 bytes are a tar header: its checksum (the
// eight bytes at 148, octal digits after any spaces, ended by a NUL or a
// space or the field's end) is the sum of the block's bytes with those
// eight counted as spaces, the bytes taken unsigned or, as old tar
// programs summed them, signed.
bool startsWithTarHeader(FileBytes& bytes);

}  // namespace vorka
