// The table-driven CRCs against bitwise ones: every length from 0 to 40
// (the eight-byte steps and the bytes left after them), a long run, and
// each CRC's usual check value.
#include "formats/crc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "header_bytes.h"

namespace vorka {
namespace {

using testing::Bytes;
using testing::spanOf;

TEST(Crc, AgreesWithTheBitwiseCrc) {
  const struct {
    const char* name;
    std::function<std::uint32_t(const Bytes&)> tabled;
    std::function<std::uint32_t(const Bytes&)> bitwise;
    std::uint32_t checkValue;  // of "123456789"
  } rows[] = {
      {"CRC-32", [](const Bytes& bytes) { return crc32Of(spanOf(bytes)); },
       [](const Bytes& bytes) { return testing::referenceCrc32(bytes); }, 0xCBF43926U},
      {"CRC-16", [](const Bytes& bytes) { return std::uint32_t{crc16Of(spanOf(bytes))}; },
       [](const Bytes& bytes) { return std::uint32_t{testing::referenceCrc16(bytes)}; }, 0xBB3DU},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes bytes;
    for (std::size_t length = 0; length <= 40; ++length) {
      EXPECT_EQ(row.tabled(bytes), row.bitwise(bytes)) << "length " << length;
      bytes.push_back(static_cast<char>(length * 37 + 11));
    }
    Bytes run(3001, '\0');
    for (std::size_t i = 0; i < run.size(); ++i)
      run[i] = static_cast<char>(i * i + 7 * i);
    EXPECT_EQ(row.tabled(run), row.bitwise(run));
    EXPECT_EQ(row.tabled("123456789"), row.checkValue);
  }
}

TEST(Crc, GoesOnFromARegister) {
  // The CRC-16 of two pieces, the second from the first's register, is
  // that of the whole.
  const Bytes whole = "a level-2 header, its CRC field in the middle";
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::uint16_t first = crc16Of(spanOf(whole.substr(0, cut)));
    EXPECT_EQ(crc16Of(spanOf(whole.substr(cut)), first), crc16Of(spanOf(whole))) << cut;
  }
}

}  // namespace
}  // namespace vorka
