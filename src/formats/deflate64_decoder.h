#pragma once
// ZIP's method 9, deflate64: deflate with a window of 64 KiB, length
// code 285 taking 16 extra bits (lengths 3 to 65538) and distance codes
// 30 and 31 (14 extra bits, distances to 65536). No library decodes it,
// so this is an inflater of its own.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeDeflate64(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
