#pragma once
// The confirming examination of the other archive and compression formats
// (those vorka names only with --deep): the checks of the table of kinds,
// tried in its order. Pure: it reads only through FileBytes.
#include "formats/confirmation.h"
#include "formats/file_bytes.h"

namespace vorka {

// The first kind of kArchiveKindTable whose check confirms the file (from
// its first byte, offset 0), with its row's basis; Unknown when none does.
Confirmation confirmOtherFormat(FileBytes& bytes);

}  // namespace vorka
