#pragma once
// The confirming checks of the Unix archive formats and the CD image: tar
// (v7, ustar, GNU, pax), cpio (the new and old character forms and the
// binary one), ar and ISO 9660. Each is a FormatCheck
// (formats/format_check.h). Pure: each reads through FileBytes, a few
// reads at most.
#include "formats/file_bytes.h"

namespace vorka {

// The first member header: its checksum right (as unsigned bytes or as
// signed ones), a ustar or GNU magic or, for v7, none and a name; its
// size field a number and its data within the file.
bool isTarFile(FileBytes& bytes);
// The first member header of one of the three forms: every field of its
// form's digits, a name ended by its NUL where its size says, the name and
// the data within the file.
bool isCpioFile(FileBytes& bytes);
// "!<arch>\n" and the first member header: its end mark, its size and
// time decimal, its mode octal, its data within the file.
bool isArFile(FileBytes& bytes);
// The primary volume descriptor at 32768: type 1, "CD001", version 1, the
// both-endian fields agreeing, a block size of 512 to 2048, the volume
// within the file.
bool isIso9660File(FileBytes& bytes);

}  // namespace vorka
