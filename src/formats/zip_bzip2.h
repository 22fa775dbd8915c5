#pragma once
// ZIP's bzip2 method (12), decoded by libbz2: one bzip2 stream, each
// block's CRC and the stream's checked by the library.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeBzip2(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
