#pragma once
// ZIP's method 6, implode: an LZ77 window of 4 KiB or 8 KiB (general
// purpose flag bit 1) whose lengths and distances' high bits, and with
// flag bit 2 its literals too, are coded by Shannon-Fano trees stored at
// the start of the data. The stream has no end of its own: it is decoded
// to the declared size.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeImplode(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
