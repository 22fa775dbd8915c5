#pragma once
// The stored method of every format: the packed bytes are the member's.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeStored(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
