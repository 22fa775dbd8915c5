#pragma once
// ZIP's method 1, shrink: LZW of codes 9 to 13 bits wide, code 256
// followed by 1 widening the codes, by 2 clearing the table partly (every
// code no other code extends is freed, and new codes take the lowest
// free ones first). The stream ends with its last whole code.
#include "formats/member_test.h"

namespace vorka {

DecodeEnd decodeShrink(PackedInput& in, UnpackedOutput& out, const Member& member);

}  // namespace vorka
