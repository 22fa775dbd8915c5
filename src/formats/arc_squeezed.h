#pragma once
// ARC's method 4, squeezed: the run-length coding (formats/arc_output.h),
// then Huffman codes of its bytes. The data start with the tree: a count
// of nodes (16 bits, at most 256) and each node's two children (16 bits
// each, signed): a child of 0 or more is the node of that index, -1 - V a
// leaf of the byte V, and -257 the end of the data. Codes are read from
// the lowest bit of each byte up, 0 taking a node's first child. A tree
// of no nodes holds only the end.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeArcSqueezed(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
