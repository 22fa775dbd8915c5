#pragma once
// An ARJ archive of many members, made from a real one: its main header,
// its first member (header and data) copies times, the end of the chain.
// Each member's header carries its own CRC and no header says where
// another is, so the copies make a valid chain.
#include <cstddef>
#include <string>

namespace vorka::testing {

// The archive of copies members made from the ARJ archive arj (its bytes).
inline std::string manyMemberArj(const std::string& arj, std::size_t copies) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(arj.at(at))) |
           static_cast<std::size_t>(static_cast<unsigned char>(arj.at(at + 1))) << 8;
  };
  // Past a header at at: its marker, size, basic header, CRC and extended
  // headers, each with its size and CRC, up to the size 0 that ends them.
  const auto headerEnd = [&](std::size_t at) {
    std::size_t past = at + 4 + u16(at + 2) + 4;
    while (u16(past) != 0)
      past += 2 + u16(past) + 4;
    return past + 2;
  };
  const std::size_t first = headerEnd(0);
  const std::size_t packed = u16(first + 4 + 12) | u16(first + 4 + 14) << 16;
  const std::size_t end = headerEnd(first) + packed;
  std::string archive = arj.substr(0, first);
  archive.reserve(first + (end - first) * copies + 4);
  for (std::size_t copy = 0; copy < copies; ++copy)
    archive += arj.substr(first, end - first);
  archive += std::string("\x60\xEA\0\0", 4);
  return archive;
}

}  // namespace vorka::testing
