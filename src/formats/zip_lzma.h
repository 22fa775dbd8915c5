#pragma once
// ZIP's LZMA method (14), decoded by liblzma: the member's data start with
// a header of their own (the LZMA SDK's version in 2 bytes, the size of
// the properties in 2, the 5 bytes of properties: lc, lp and pb in one,
// the dictionary's size in 4), then a raw LZMA stream, ended by an end
// marker where the member's flag bit 1 says so, else by the member's size.
#include "formats/member_test.h"

namespace vorka {

// The dictionary a member needs is never larger than its declared size
// (no match reaches further back than its start), so the decoder is given
// the smaller of the two, 4 KiB at least; above 64 MiB still, the member is
// not decoded here.
DecodeEnd decodeLzma(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
