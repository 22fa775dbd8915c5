#pragma once
// The stored method of every format: the packed bytes are the member's.
#include "formats/member_test.h"

namespace vorka {

std::string_view decodeStored(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
