#pragma once
// LZH's static Huffman methods, lh4 to lh7: blocks of codes, each block
// with its own three tables (the code lengths' code, the literals and
// lengths, the positions) sent before it; windows of 4, 8, 32 and 64 KiB.
// One decoder, the window and the position table's size its parameters.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeLh4(PackedInput& in, UnpackedOutput& out, const Member& member);
DecodeEnd decodeLh5(PackedInput& in, UnpackedOutput& out, const Member& member);
DecodeEnd decodeLh6(PackedInput& in, UnpackedOutput& out, const Member& member);
DecodeEnd decodeLh7(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
