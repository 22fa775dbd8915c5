#pragma once
// The confirming examination: which archive a file holds, from the
// structure of its headers, behind a stub too. Pure: bytes in (through
// FileBytes), a confirmation out. It reads a bounded number of bytes and
// decompresses nothing; the start is read first, and more only when the
// start does not decide.
#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// The first of these that confirms: at the file's start, a ZIP archive, an
// ARJ main header, an LZH header, an ARC member; then another archive or
// compressed file by its whole header there (confirmOtherFormat: the
// outer format is the file's, whatever it holds); then a ZIP archive found
// from its end; then an ARJ, LZH or ARC archive behind a stub, unless the
// file starts with another container's header or a damaged archive's
// (findArchiveBehindStub). Else Unknown.
Confirmation confirmArchive(FileBytes& bytes);

}  // namespace vorka
