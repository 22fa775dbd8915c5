#pragma once
// ZIP's xz method (95), decoded by liblzma: one xz stream, its integrity
// check (CRC-32, CRC-64 or SHA-256) checked by the library. A stream whose
// decoder would need more than 64 MiB is not decoded here.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeXz(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
