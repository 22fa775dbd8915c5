// The LZH decoders on small hand-made streams: each row a method, its
// bits, the size its header declares, and what the member test answers,
// the fault each hostile code or table makes named, and a few sound
// streams beside them that show the rows reach the fault they name.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/crc.h"
#include "formats/file_bytes.h"
#include "formats/member_test.h"

namespace vorka {
namespace {

// Bits written most significant first, as the Huffman methods read them:
// "1 0110" puts 1, 0, 1, 1, 0 (spaces only separate the fields); a field
// "=N:W" puts the number N in W bits. The last byte is padded with zeros.
std::vector<std::uint8_t> bitsOf(std::string_view fields) {
  std::vector<std::uint8_t> bytes;
  int used = 8;
  auto put = [&](unsigned bit) {
    if (used == 8) {
      bytes.push_back(0);
      used = 0;
    }
    bytes.back() = static_cast<std::uint8_t>(bytes.back() | bit << (7 - used++));
  };
  std::size_t at = 0;
  while (at < fields.size()) {
    const char c = fields[at];
    if (c == '=') {
      const std::size_t colon = fields.find(':', at);
      const std::size_t end = fields.find(' ', colon);
      const unsigned value = std::stoul(std::string(fields.substr(at + 1, colon - at - 1)));
      const int width = std::stoi(std::string(fields.substr(colon + 1, end - colon - 1)));
      for (int i = width - 1; i >= 0; --i)
        put(value >> i & 1U);
      at = end == std::string_view::npos ? fields.size() : end;
      continue;
    }
    if (c == '0' || c == '1') put(c == '1' ? 1U : 0U);
    ++at;
  }
  return bytes;
}

struct StreamRow {
  std::string_view what;
  std::string_view method;
  std::vector<std::uint8_t> packed;
  std::string expected;  // the decoded bytes, for a sound row
  std::uint64_t size;    // declared
  std::string answer;    // "intact" or the fault the member test names
};

// lh5's block header up to its literal table: the count of codes, and a
// code-length code of one symbol (which the literal table, sent as one
// symbol, does not use).
constexpr std::string_view kOneCode = "=1:16 =0:5 =0:5 ";

std::vector<StreamRow> rows() {
  return {
      // lh5: one literal 'A', sent as the literal table's only symbol.
      {"one symbol of no bits, four times", "lh5", bitsOf("=4:16 =0:5 =0:5 =0:9 =65:9 =0:4 =0:4"),
       "AAAA", 4, "intact"},
      {"a code-length table of more lengths than symbols", "lh5", bitsOf("=1:16 =20:5"), "", 4,
       "bad Huffman table"},
      {"a code-length table over-subscribed: three codes of one bit", "lh5",
       bitsOf("=1:16 =3:5 =1:3 =1:3 =1:3 =0:2"), "", 4, "bad Huffman table"},
      {"a code-length table incomplete: one code of one bit", "lh5", bitsOf("=1:16 =2:5 =1:3 =0:3"),
       "", 4, "bad Huffman table"},
      {"a code length over 16", "lh5", bitsOf("=1:16 =1:5 111 1111111111111"), "", 4,
       "bad Huffman table"},
      {"a literal table's one symbol past the codes", "lh5",
       bitsOf(std::string(kOneCode) + "=0:9 =511:9"), "", 4, "bad Huffman table"},
      {"a position table's one symbol past the codes", "lh5",
       bitsOf(std::string(kOneCode) + "=0:9 =65:9 =0:4 =15:4"), "", 4, "bad Huffman table"},
      // The code-length code: symbol 2 (a run of 20 or more zeros) of one
      // bit, 3 and 4 (lengths 1 and 2) of two; the literal table 4 lengths
      // long, two of one bit, then the run of 20 + 0.
      {"a run of zero lengths past the literal table's count", "lh5",
       bitsOf("=1:16 =5:5 000 000 001 =0:2 010 010 =4:9 10 10 0 =0:9 =0:4 =0:4 0"), "", 1,
       "bad Huffman table"},
      // A match of 47 (code 300) from position code 5 (16 + 4 bits back)
      // with nothing written yet.
      {"a distance before the first byte", "lh5",
       bitsOf(std::string(kOneCode) + "=0:9 =300:9 =0:4 =5:4 =3:4"), "", 47,
       "distance too far back"},
      {"a block's count, then nothing", "lh5", bitsOf("=1:16"), "", 4, "data end early"},
      {"codes of no bits that outlast their block and the data", "lh5",
       bitsOf("=2:16 =0:5 =0:5 =0:9 =65:9 =0:4 =0:4"), "", 5, "data end early"},
      {"no data at all", "lh7", {}, "", 1, "data end early"},
      // lh4's position code 13 reaches 4,097 and more bytes back, past its
      // window: after 5,000 bytes ('A', codes of no bits), the match.
      {"a distance past lh4's window", "lh4",
       bitsOf("=5000:16 =0:5 =0:5 =0:9 =65:9 =0:4 =0:4 =1:16 =0:5 =0:5 =0:9 =300:9 =0:4 =13:4 "
              "=0:12"),
       "", 5047, "distance too far back"},

      // lh1: the first code, from the tree of 314 equal leaves, is 8 or 9
      // bits long; nothing at all ends early.
      {"lh1 with no data", "lh1", {}, "", 3, "data end early"},
      {"lh1 cut in its first code", "lh1", bitsOf("1010"), "", 3, "data end early"},

      // lzs: 1 and a literal, or 0, an 11-bit window position and 4 bits
      // of length less 2. The window starts as spaces.
      {"lzs literals", "lzs", bitsOf("1 =104:8 1 =105:8"), "hi", 2, "intact"},
      {"lzs copying the spaces it starts with", "lzs", bitsOf("0 =0:11 =1:4"), "   ", 3, "intact"},
      {"lzs copying past the declared size", "lzs", bitsOf("0 =0:11 =15:4"), "", 3,
       "more than its size of 3"},
      {"lzs cut in a match", "lzs", bitsOf("0 =0:11"), "", 3, "data end early"},

      // lz5: a flag byte (from bit 0, 1 a literal), then the items. The
      // window starts with 13 copies of each byte value: 'A' at 65 * 13.
      {"lz5 literals", "lz5", {0x03, 'o', 'k'}, "ok", 2, "intact"},
      {"lz5 copying the runs it starts with",
       "lz5",
       {0x00, (65 * 13) & 0xFF, ((65 * 13) >> 4 & 0xF0) | 2},
       "AAAAA",
       5,
       "intact"},
      {"lz5 with its flag byte only", "lz5", {0x01}, "", 1, "data end early"},
      {"lz5 cut in a match", "lz5", {0x00, 0x10}, "", 3, "data end early"},
  };
}

TEST(LzhDecoders, EachStreamTestsAsItsRowSays) {
  for (const StreamRow& row : rows()) {
    SCOPED_TRACE(std::string(row.method) + ": " + std::string(row.what));
    MemoryBytes bytes(row.packed);
    Member member;
    member.method = row.method;
    member.size = row.size;
    member.packed = row.packed.size();
    member.crcDigits = 4;
    member.crc = crc16Of(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(row.expected.data()), row.expected.size()));
    const MemberTest test = testMember(ArchiveKind::Lzh, member, bytes);
    EXPECT_EQ(test.answer == TestAnswer::Intact ? std::string("intact") : test.what, row.answer);
    if (row.answer != "intact") {
      EXPECT_EQ(test.answer, TestAnswer::Damaged);
    }
  }
}

}  // namespace
}  // namespace vorka
