#pragma once
// The walk of an ZIP archive's members (formats/member_walk.h): pure, it
// reads only through FileBytes.
#include <cstdint>

#include "formats/file_bytes.h"
#include "formats/member_walk.h"

namespace vorka {

// Every member of the ZIP archive whose first header is at offset, given
// to sink in the archive's order, and what the walk found.
MemberWalk walkZipMembers(FileBytes& bytes, std::uint64_t offset, MemberSink& sink);

}  // namespace vorka
