#pragma once
// LZH's lh1, the method of LHarc 1.x: a 4 KiB window of spaces, literals
// and match lengths in one adaptive Huffman code, positions in a static
// code of their upper six bits and six plain bits.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeLh1(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
