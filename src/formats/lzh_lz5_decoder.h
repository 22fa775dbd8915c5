#pragma once
// LZH's lz5, LArc's method: byte-coded LZSS in a 4 KiB window that starts
// filled with runs, counts up and down, zeros and spaces.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeLz5(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
