#pragma once
// ARC's methods 8 (crunched) and 9 (squashed): LZW whose codes grow from
// 9 bits as the table fills, up to 12 bits (8) or 13 (9), with code 256
// clearing the table and 257 the first string added. Codes are read from
// the lowest bit up, in groups of as many bytes as a code has bits: when
// the code size grows or the table is cleared, the rest of the group is
// skipped. Method 8's data start with a byte of its most bits, 12, and
// the run-length coding (formats/arc_output.h) is undone after the LZW;
// method 9 has neither.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeArcCrunched(PackedInput& in, UnpackedOutput& out, const Member& member);
DecodeEnd decodeArcSquashed(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
