#pragma once
// Where a program file says it ends: the bytes that a DOS program's page
// count, a PE program's section table, or an ELF file's header tables and
// sections cover. A self-extractor's archive follows them (the program's
// overlay). Pure: it reads only through FileBytes, and every number read
// is checked against the file before it is used.
#include <cstdint>
#include <optional>

#include "formats/file_bytes.h"

namespace vorka {

// The end of the program that the file starts with: a PE program (MZ, and
// "PE\0\0" where the MZ header's offset 0x3C says) the furthest end of its
// headers and of its sections' raw data; any other MZ program the bytes its
// page count and last page's count give; an ELF file (32 or 64 bits, either
// byte order) the furthest end of its header, its two header tables and its
// sections that take bytes of the file. Nothing when the file is none of
// these, or the end they give lies past the file's end.
std::optional<std::uint64_t> programEnd(FileBytes& bytes);

}  // namespace vorka
