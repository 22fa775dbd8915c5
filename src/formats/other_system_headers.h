#pragma once
// The confirming checks of the archives of other systems: StuffIt (the
// classic form) and MacBinary of the Macintosh, LZX and DMS
// of the Amiga, LBR of CP/M. Each is a FormatCheck
// (formats/format_check.h). Pure: each reads through FileBytes, a few
// reads at most.
#include "formats/file_bytes.h"

namespace vorka {

// The archive header ("SIT!" or "ST" and a version, "rLau", version 1 or
// 2, its length within the file), and the first entry's header whole
// with its CRC-16 right.
bool isStuffitFile(FileBytes& bytes);
// "LZX", and the first entry's header: its name and comment within the
// file, its packed data too, its CRC-32 right.
bool isLzxFile(FileBytes& bytes);
// "DMS!", the disk header's CRC-16 right, and the first track header:
// "TR" and its own CRC-16 right.
bool isDmsFile(FileBytes& bytes);
// The directory's own entry (active, a blank name, at sector 0, at least
// one sector long, within the file), every entry's status known and each
// active one within the file, and the directory's CRC right when it has
// one.
bool isLbrFile(FileBytes& bytes);
// A MacBinary header: its zero bytes, a name of 1 to 63 bytes, the forks
// within the file; in II and III its versions and its CRC right, in I
// (no CRC) the zeros after the dates and a type and creator of letters.
bool isMacbinaryFile(FileBytes& bytes);

}  // namespace vorka
