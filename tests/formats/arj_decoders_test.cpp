// ARJ's compressed methods on small streams made by hand, bit by bit: the
// sound ones decode to their bytes, and each hostile one (a table that
// does not fill its code, a code of no symbol, a distance before the
// output or past the window, data that end early) ends with its fault.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "formats/arj_fastest_decoder.h"
#include "formats/arj_huffman_decoder.h"
#include "formats/file_bytes.h"
#include "formats/member_test.h"
#include "formats/msb_bit_reader.h"
#include "formats/packed_input.h"
#include "formats/unpacked_output.h"

namespace vorka {
namespace {

// Bits written as the methods read them: the high bit of a byte first.
class Bits {
 public:
  Bits& put(std::uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
    return *this;
  }
  Bits& repeat(std::uint32_t value, int count, int times) {
    for (int i = 0; i < times; ++i)
      put(value, count);
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// Methods 1 to 3: a block of count symbols whose length code has the
// single symbol 0, a literal code of the single symbol literal, and a
// distance code of the single class distanceClass: every symbol is sent
// in no bits.
Bits singleCodeBlock(std::uint32_t count, std::uint32_t literal, std::uint32_t distanceClass) {
  Bits bits;
  bits.put(count, 16).put(0, 5).put(0, 5);
  bits.put(0, 9).put(literal, 9);
  bits.put(0, 5).put(distanceClass, 5);
  return bits;
}

// A block whose literal code has two symbols of one bit, 'a' (0) and the
// match of 256 bytes (1), coded by a length code of the symbols 2 (a run
// of 20 zeros and up) and 3 (length 1), each of one bit; its distances
// have the single class distanceClass.
Bits twoLiteralBlock(std::uint32_t count, std::uint32_t distanceClass) {
  Bits bits;
  bits.put(count, 16);
  bits.put(4, 5).put(0, 3).put(0, 3).put(1, 3).put(0, 2).put(1, 3);
  bits.put(510, 9);
  bits.put(0, 1).put(97 - 20, 9).put(1, 1);        // 97 zeros, then 'a' of length 1
  bits.put(0, 1).put(509 - 98 - 20, 9).put(1, 1);  // zeros up to 509, the match of 256
  bits.put(0, 5).put(distanceClass, 5);
  return bits;
}

struct Decoded {
  std::string fault;
  std::uint64_t count = 0;
  bool over = false;
};

Decoded decode(MemberDecoder decoder, const Bits& bits, std::uint64_t size) {
  MemoryBytes file(bits.bytes());
  PackedInput in(file, 0, bits.bytes().size());
  UnpackedOutput out(size, MemberChecksum::Crc32);
  Member member;
  member.size = size;
  const DecodeEnd end = decoder(in, out, member);
  EXPECT_FALSE(end.undecodable);
  return {std::string(end.fault), out.count(), out.over()};
}

struct Row {
  std::string name;
  MemberDecoder decoder;
  std::function<Bits()> stream;
  std::uint64_t size;
  std::string fault;  // empty: decodes to size bytes (or, with over, past them)
  bool over = false;
};

TEST(ArjDecoders, EachStreamEndsAsItsBitsSay) {
  const std::vector<Row> rows = {
      {"method 1: a literal code of one symbol, 300 bytes", decodeArjHuffman,
       [] { return singleCodeBlock(300, 'x', 0); }, 300, ""},
      {"method 1: 40,000 literals, then a match of 256 from 26,624 back", decodeArjHuffman,
       [] {
         // Class 15 is the distances 16,385 to 32,768: 10,239 more in its
         // 14 bits.
         return twoLiteralBlock(40001, 15).repeat(0, 1, 40000).put(1, 1).put(10239, 14);
       },
       40256, ""},
      {"method 1: a match past the declared size", decodeArjHuffman,
       [] { return twoLiteralBlock(2, 0).put(0, 1).put(1, 1); }, 10, "", true},
      {"method 1: a length code of more than 19 symbols", decodeArjHuffman,
       [] { return Bits().put(1, 16).put(20, 5); }, 1, "bad Huffman table"},
      {"method 1: a length code of three 1-bit codes", decodeArjHuffman,
       [] { return Bits().put(1, 16).put(3, 5).put(1, 3).put(1, 3).put(1, 3).put(0, 2); }, 1,
       "bad Huffman table"},
      {"method 1: a length of 17 bits", decodeArjHuffman,
       [] { return Bits().put(1, 16).put(1, 5).put(0x3FFE, 14); }, 1, "bad Huffman table"},
      {"method 1: a literal code of more than 510 symbols", decodeArjHuffman,
       [] { return Bits().put(1, 16).put(0, 5).put(3, 5).put(511, 9); }, 1, "bad Huffman table"},
      {"method 1: a run of zeros past the literal code", decodeArjHuffman,
       // The length code's single symbol 2: runs of 20 zeros and up.
       [] { return Bits().put(1, 16).put(0, 5).put(2, 5).put(510, 9).put(500, 9).put(0, 9); }, 1,
       "bad Huffman table"},
      {"method 1: a literal code of no symbol", decodeArjHuffman,
       [] {
         return Bits().put(1, 16).put(0, 5).put(2, 5).put(40, 9).put(20, 9).put(0, 5).put(0, 5);
       },
       1, "bad Huffman code"},
      {"method 1: a literal code's single symbol past the table", decodeArjHuffman,
       [] {
         return Bits().put(1, 16).put(0, 5).put(0, 5).put(0, 9).put(511, 9).put(0, 5).put(0, 5);
       },
       1, "bad Huffman code"},
      {"method 1: a distance code's single class past the table", decodeArjHuffman,
       [] { return singleCodeBlock(1, 256, 20); }, 3, "bad Huffman code"},
      {"method 1: a match before the first byte", decodeArjHuffman,
       [] { return singleCodeBlock(1, 256, 0); }, 3, "distance too far back"},
      {"method 1: a match from further back than the window", decodeArjHuffman,
       // 33,000 literals, then a match of class 16 with 0 more: from 32,769
       // back, within the output but past the window.
       [] { return twoLiteralBlock(33001, 16).repeat(0, 1, 33000).put(1, 1).put(0, 15); }, 33256,
       "distance too far back"},
      {"method 1: literals past the packed bytes", decodeArjHuffman,
       [] { return twoLiteralBlock(1000, 1).repeat(0, 1, 8); }, 1000, "data end early"},
      {"method 1: a block header past the packed bytes", decodeArjHuffman,
       [] { return Bits().put(1, 16); }, 1, "data end early"},
      {"method 4: a literal, then a match of 3 from 1 back", decodeArjFastest,
       [] { return Bits().put(0, 1).put('A', 8).put(2, 2).put(0, 1).put(0, 1).put(0, 9); }, 4, ""},
      {"method 4: a match of 256 from 15,872 back", decodeArjFastest,
       [] {
         Bits bits;
         for (int i = 0; i < 16000; ++i)
           bits.put(0, 1).put(i & 0xFF, 8);
         return bits.put(0x7F, 7).put(127, 7).put(0xF, 4).put(8191, 13);
       },
       16256, ""},
      {"method 4: a match before the first byte", decodeArjFastest,
       [] { return Bits().put(2, 2).put(0, 1).put(0, 1).put(0, 9); }, 3, "distance too far back"},
      {"method 4: a match from further back than the output", decodeArjFastest,
       [] { return Bits().put(0, 1).put('A', 8).put(2, 2).put(0, 1).put(0, 1).put(1, 9); }, 4,
       "distance too far back"},
      {"method 4: literals past the packed bytes", decodeArjFastest,
       [] { return Bits().put(0, 1).put('A', 8); }, 100, "data end early"},
  };
  for (const Row& row : rows) {
    const Decoded decoded = decode(row.decoder, row.stream(), row.size);
    EXPECT_EQ(decoded.fault, row.fault) << row.name;
    if (row.fault.empty()) {
      EXPECT_EQ(decoded.over, row.over) << row.name;
      if (!row.over) {
        EXPECT_EQ(decoded.count, row.size) << row.name;
      }
    }
  }
}

// The bits come in order, high bit first, across the packed input's
// stretches and whatever each take's count (from none to 32, a refill
// before each, as the decoders take them), then zeros past the end.
TEST(ArjDecoders, TheBitsComeInOrderAcrossStretches) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> packed(PackedInput::kStretch * 2 + 1000);
  for (std::uint8_t& byte : packed)
    byte = static_cast<std::uint8_t>(random());
  MemoryBytes file(packed);
  PackedInput in(file, 0, packed.size());
  MsbBitReader bits(in);
  const std::uint64_t all = packed.size() * 8;
  std::uint64_t at = 0;
  while (at < all + 64) {
    bits.refill();
    const int count = static_cast<int>(random() % 33);
    std::uint32_t expected = 0;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t bit = at + static_cast<std::uint64_t>(i);
      const std::uint32_t value = bit < all ? (packed[bit / 8] >> (7 - bit % 8)) & 1 : 0;
      expected = expected << 1 | value;
    }
    ASSERT_EQ(bits.take(count), expected) << "at bit " << at << ", " << count << " bits";
    at += static_cast<std::uint64_t>(count);
    ASSERT_EQ(bits.overrun(), at > all) << "at bit " << at;
  }
}

}  // namespace
}  // namespace vorka
