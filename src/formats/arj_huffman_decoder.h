#pragma once
// ARJ's methods 1, 2 and 3 (they differ only in how hard arj looked for
// matches): LZ77 in the 26,624-byte window, its literals, match lengths
// and distances coded by Huffman codes that each block of the packed data
// sends before its codes.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeArjHuffman(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
