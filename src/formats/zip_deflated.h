#pragma once
// ZIP's deflated method (8), inflated by zlib: a raw deflate stream.
#include "formats/member_test.h"

namespace vorka {

// Inflates to the deflate stream's last block. Bytes after it within the
// packed size are left unread, as unzip -t leaves them: they are no damage.
DecodeEnd decodeDeflated(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
