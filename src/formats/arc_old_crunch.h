#pragma once
// ARC's methods 5, 6 and 7, the first forms of crunching: LZW of fixed
// 12-bit codes (two codes in three bytes, the highest bit first) over a
// table of 4096 strings that never clears. A string's code is not its
// place in order but the slot a hash of its prefix's code and its last
// byte gives (the next free slot after a collision, from 101 on past the
// end of the slot's chain); the 256 bytes come first, as strings with no
// prefix. Method 5 is the LZW alone; 6 undoes the run-length coding
// (formats/arc_output.h) after it; 7 does so too, with a faster hash.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeArcCrunchedPlain(PackedInput& in, UnpackedOutput& out, const Member& member);
DecodeEnd decodeArcCrunchedPacked(PackedInput& in, UnpackedOutput& out, const Member& member);
DecodeEnd decodeArcCrunchedFastHash(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
