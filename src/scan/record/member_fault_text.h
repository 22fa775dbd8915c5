#pragma once
// The text of a member the archive's record names (--test): its index, its
// name as the member records write it and what its test found, as in
// member 2 "README.TXT": CRC 1a2b3c4d, expected 5e6f7a8b. Each form escapes
// it as it escapes every text it writes. Pure.
#include <cstdint>
#include <span>
#include <string>

#include "formats/member_test.h"
#include "formats/member_walk.h"

namespace vorka {

// A stored name as text: decoded to UTF-8 from code page 437 where it was
// stored so, its bytes as they are otherwise.
std::string storedNameText(std::span<const std::uint8_t> name, NameCoding coding);

// member INDEX "NAME": WHAT.
std::string memberFaultText(const MemberFault& fault);

}  // namespace vorka
