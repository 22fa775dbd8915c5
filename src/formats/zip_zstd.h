#pragma once
// ZIP's zstd method (93), decoded by libzstd: the member's data are zstd
// frames, one after another to the packed size, each frame's checksum
// checked where it has one. A frame whose window is over 64 MiB is not
// decoded here.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeZstd(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
