#pragma once
// ARJ's method 4, "fastest": LZ77 in the 26,624-byte window, with fixed
// prefix codes of its own for the match lengths and distances in place of
// Huffman codes.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeArjFastest(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
