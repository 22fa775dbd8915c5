#pragma once
// ARC's method 3, packed: the member's bytes in the run-length coding
// (formats/arc_output.h) alone.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeArcPacked(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
