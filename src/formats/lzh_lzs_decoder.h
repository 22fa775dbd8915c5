#pragma once
// LZH's lzs, LArc's method: plain LZSS in a 2 KiB window of spaces.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeLzs(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
