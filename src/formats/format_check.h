#pragma once
// The confirming check of one of the other archive and compression
// formats (those vorka names only with the confirming examination): whether
// the file, from its first byte (from where the format puts its header,
// such as an ISO 9660 volume descriptor at 32768), holds a whole header of
// the format, checked as the format describes it (magic, version, flags,
// sizes within the file, the header's own CRC where it has one). A magic
// number alone never confirms. Pure: it reads through FileBytes, a bounded
// number of reads.
#include "formats/file_bytes.h"

namespace vorka {

using FormatCheck = bool (*)(FileBytes& bytes);

}  // namespace vorka
