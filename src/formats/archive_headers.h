#pragma once
// The confirming checks of the PC archive formats vorka does not read
// itself: 7z, RAR (1.5 to 4, and 5), ZOO, ACE, HA, CAB, ZPAQ and WIM. Each
// is a FormatCheck (formats/format_check.h): a whole header at the file's
// start, checked as its format describes it; a magic number alone never
// confirms. Pure: each reads through FileBytes, a few reads at most.
#include "formats/file_bytes.h"

namespace vorka {

// The signature header: the magic, major version 0, the start header's
// CRC-32 right, the next header within the file.
bool isSevenZipFile(FileBytes& bytes);
// RAR 1.5 to 4: the marker block, then the main header (type 0x73) whole
// within the file, its CRC (the low half of a CRC-32) right, and the next
// block's header of a known type, it and its data within the file.
bool isRarFile(FileBytes& bytes);
// RAR 5: the signature, then the main or the encryption header and the
// header after it, each of a known type, its variable-length size within
// the file and its CRC-32 right.
bool isRar5File(FileBytes& bytes);
// The archive header (its text "ZOO ", its tag, the first entry's offset
// and its complement, a version), and the first directory entry there:
// its tag, type, method, its packed data and its next entry past it
// within the file.
bool isZooFile(FileBytes& bytes);
// The main header: type 0, "**ACE**", its size within the file and its
// CRC (the low half of a CRC-32 left uninverted) right.
bool isAceFile(FileBytes& bytes);
// "HA", a member count of at least one, and the first member's header:
// a known method, its name and path ended within the header, its packed
// data within the file (as long as the original for a stored member).
bool isHaFile(FileBytes& bytes);
// The cabinet header: "MSCF", reserved fields zero, version 1.3, the
// cabinet's size within the file, the first folder's data within it.
bool isCabFile(FileBytes& bytes);
// A block (after its locator tag, or from the start in the older form):
// "zPQ", level 1 or 2, the model's components each a known type, the
// component list ended where its count says, within the header's size;
// then the first segment's mark, its name and comment ended.
bool isZpaqFile(FileBytes& bytes);
// The image header: "MSWIM", its size 208, a known version, a part number
// within the part count, the lookup table and the XML data within the file.
bool isWimFile(FileBytes& bytes);

}  // namespace vorka
