#pragma once
// ZIP's methods 2 to 5, reduce with compression factor 1 to 4: each byte
// coded by the follower set of the byte before it (the sets stored at
// the start of the data), the bytes so decoded then expanded by the
// repeats they escape with byte 144, whose lengths and distances split a
// byte by the factor. The stream has no end of its own: it is decoded to
// the declared size.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeReduce(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
