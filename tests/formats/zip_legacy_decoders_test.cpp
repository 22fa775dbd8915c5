// ZIP's decoders of its own (shrink, reduce, implode, deflate64) on small
// streams packed here bit by bit: what each must decode (a repeat that
// makes the code it uses, a partial clear, a follower set, an inverted
// Shannon-Fano code, deflate64's far distances and long lengths), and the
// hostile ones, each ending with its fixed phrase and never past the
// declared size.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/crc.h"
#include "formats/file_bytes.h"
#include "formats/member_test.h"

namespace vorka {
namespace {

// Bits packed first bit lowest.
class Bits {
 public:
  Bits& put(std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
      bit((value >> i) & 1U);
    return *this;
  }
  // A Huffman code, its first bit the code's highest, as deflate packs it.
  Bits& code(std::uint32_t value, unsigned count) {
    for (unsigned i = count; i > 0; --i)
      bit((value >> (i - 1)) & 1U);
    return *this;
  }
  Bits& bytes(const std::string& text) {
    for (const char c : text)
      put(static_cast<std::uint8_t>(c), 8);
    return *this;
  }
  std::vector<std::uint8_t> done() const { return bytes_; }

 private:
  void bit(unsigned value) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | value << (count_ % 8));
    ++count_;
  }
  std::vector<std::uint8_t> bytes_;
  std::size_t count_ = 0;
};

// Reduce's follower sets: every one empty but that of last, of followers.
Bits& followerSets(Bits& bits, unsigned last = 0, const std::string& followers = {}) {
  for (int byte = 255; byte >= 0; --byte) {
    if (static_cast<unsigned>(byte) == last) {
      bits.put(static_cast<std::uint32_t>(followers.size()), 6).bytes(followers);
    } else {
      bits.put(0, 6);
    }
  }
  return bits;
}

// Implode's trees of 64 symbols each of 6 bits: four runs of 16.
Bits& sixBitTree(Bits& bits) {
  return bits.put(3, 8).put(0xF5, 8).put(0xF5, 8).put(0xF5, 8).put(0xF5, 8);
}

// The deflate64 stream of a stored block of count bytes 'x', not the last.
Bits storedX(std::size_t count) {
  Bits bits;
  bits.put(0, 1).put(0, 2).put(0, 5);
  bits.put(static_cast<std::uint32_t>(count), 16)
      .put(static_cast<std::uint32_t>(count ^ 0xFFFF), 16);
  return bits.bytes(std::string(count, 'x'));
}

struct Case {
  std::string label;
  std::uint16_t method;
  std::uint16_t flags;
  std::function<std::vector<std::uint8_t>()> packed;
  // What it decodes to, for the declared size and CRC.
  std::string original;
  // The test's answer and what it names ("" when intact).
  std::string answer;
  std::string what;
  std::uint64_t declared = ~std::uint64_t{0};  // the original's size unless given
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // Shrink: codes of 9 bits here.
      {"shrink: a repeat uses the code it makes", 1, 0,
       [] { return Bits().put('A', 9).put('B', 9).put(257, 9).put(259, 9).done(); }, "ABABABA",
       "intact", ""},
      {"shrink: a partial clear frees the leaves, the next code takes the lowest", 1, 0,
       [] {
         return Bits().put('A', 9).put('B', 9).put(256, 9).put(2, 9).put('C', 9).put(257, 9).done();
       },
       "ABCBC", "intact", ""},
      {"shrink: widened codes", 1, 0,
       [] { return Bits().put('A', 9).put(256, 9).put(1, 9).put('B', 10).put(257, 10).done(); },
       "ABAB", "intact", ""},
      {"shrink: a code not made yet", 1, 0, [] { return Bits().put('A', 9).put(300, 9).done(); },
       "AA", "damaged", "bad LZW code"},
      {"shrink: the first code not a byte", 1, 0, [] { return Bits().put(257, 9).done(); }, "AA",
       "damaged", "bad LZW code"},
      {"shrink: a control code of no meaning", 1, 0,
       [] { return Bits().put('A', 9).put(256, 9).put(3, 9).done(); }, "AA", "damaged",
       "bad LZW code"},
      {"shrink: codes widened past 13 bits", 1, 0,
       [] {
         return Bits()
             .put('A', 9)
             .put(256, 9)
             .put(1, 9)
             .put(256, 10)
             .put(1, 10)
             .put(256, 11)
             .put(1, 11)
             .put(256, 12)
             .put(1, 12)
             .put(256, 13)
             .put(1, 13)
             .done();
       },
       "AA", "damaged", "bad LZW code"},
      {"shrink: a control code with its data ended", 1, 0,
       [] { return Bits().put('A', 9).put(256, 9).done(); }, "AA", "damaged", "data end early"},
      {"shrink: more than the declared size", 1, 0,
       [] { return Bits().put('A', 9).put('B', 9).put(257, 9).done(); }, "ABA", "damaged",
       "more than its size of 3"},
      // Reduce, factor 1 (method 2) unless said.
      {"reduce: bytes, an escaped 144 and a repeat", 2, 0,
       [] {
         Bits bits;
         return followerSets(bits).bytes("AB\x90\x03\x01\x90").put(0, 8).done();
       },
       "ABABABAB\x90", "intact", ""},
      {"reduce: a byte from its follower set of one", 2, 0,
       [] {
         Bits bits;
         return followerSets(bits, 0, "A").put(0, 1).put(0, 1).bytes("B").done();
       },
       "AB", "intact", ""},
      {"reduce factor 4: a length past the low bits and a far distance", 5, 0,
       [] {
         Bits bits;
         // 0x1F: distance's high bits 1, length 15 + 5 more: 23 bytes from 257 back.
         return followerSets(bits)
             .bytes(std::string(257, 'z'))
             .bytes("\x90\x1F\x05")
             .put(0, 8)
             .done();
       },
       std::string(280, 'z'), "intact", ""},
      {"reduce: a follower set over 32", 2, 0, [] { return Bits().put(33, 6).done(); }, "A",
       "damaged", "bad follower set"},
      {"reduce: a follower index past its set", 2, 0,
       [] {
         Bits bits;
         return followerSets(bits, 0, "ABC").put(0, 1).put(3, 2).done();
       },
       "A", "damaged", "bad follower index"},
      {"reduce: a distance before the start copies zeros", 2, 0,
       [] {
         Bits bits;
         // 4 bytes from 6 back, after one byte.
         return followerSets(bits).bytes("A\x90\x01\x05").done();
       },
       std::string("A\0\0\0\0", 5), "intact", ""},
      {"reduce: the follower sets cut", 2, 0, [] { return Bits().put(0, 6).put(0, 6).done(); }, "A",
       "damaged", "data end early"},
      // Implode, 4 KiB window and 2 trees (flags 0) unless said: trees of
      // 6-bit codes, symbol s coded ~s in 6 bits read first bit highest.
      {"implode: a literal and a repeat", 6, 0,
       [] {
         Bits bits;
         sixBitTree(sixBitTree(bits));
         // 1 'A'; 0, distance's low bits 0, its high code 0, length code 1.
         return bits.put(1, 1).put('A', 8).put(0, 1).put(0, 6).code(63, 6).code(62, 6).done();
       },
       "AAAA", "intact", ""},
      {"implode: a length past the escape", 6, 0x0002,
       [] {
         Bits bits;
         sixBitTree(sixBitTree(bits));
         // 8 KiB: 7 low bits. Length code 63 then 10: 2 + 63 + 10 bytes.
         return bits.put(1, 1)
             .put('A', 8)
             .put(0, 1)
             .put(0, 7)
             .code(63, 6)
             .code(0, 6)
             .put(10, 8)
             .done();
       },
       std::string(76, 'A'), "intact", ""},
      {"implode: a tree short of its symbols", 6, 0,
       [] { return Bits().put(0, 8).put(0xF0, 8).done(); }, "A", "damaged",
       "bad Shannon-Fano tree"},
      {"implode: a tree of too many short codes", 6, 0,
       [] { return Bits().put(3, 8).put(0xF0, 8).put(0xF0, 8).put(0xF0, 8).put(0xF0, 8).done(); },
       "A", "damaged", "bad Shannon-Fano tree"},
      {"implode: a distance before the start copies zeros", 6, 0,
       [] {
         Bits bits;
         sixBitTree(sixBitTree(bits));
         // 2 bytes from 6 back, after one byte.
         return bits.put(1, 1).put('A', 8).put(0, 1).put(5, 6).code(63, 6).code(63, 6).done();
       },
       std::string("A\0\0", 3), "intact", ""},
      {"implode: the data end before the size", 6, 0,
       [] {
         Bits bits;
         return sixBitTree(sixBitTree(bits)).put(1, 1).put('A', 8).done();
       },
       "AAAAAAAAAA", "damaged", "data end early"},
      // Deflate64: fixed codes, lengths 257 (3) and 285 (3 + 16 bits),
      // distance codes 0 (1) and 30 (32769 + 14 bits).
      {"deflate64: distance code 30 and length code 285", 9, 0,
       [] {
         Bits bits = storedX(40000);
         bits.put(1, 1).put(1, 2);
         bits.code(1, 7).code(30, 5).put(0, 14);       // 3 bytes from 32769 back
         bits.code(0xC5, 8).put(1000, 16).code(0, 5);  // 1003 bytes from 1 back
         return bits.code(0, 7).done();
       },
       std::string(41006, 'x'), "intact", ""},
      {"deflate64: a block of type 3", 9, 0, [] { return Bits().put(1, 1).put(3, 2).done(); }, "A",
       "damaged", "bad block type"},
      {"deflate64: a stored length and its complement differ", 9, 0,
       [] { return Bits().put(1, 1).put(0, 2).put(0, 5).put(5, 16).put(0, 16).done(); }, "A",
       "damaged", "bad stored block length"},
      {"deflate64: a stored block cut", 9, 0,
       [] {
         return Bits()
             .put(1, 1)
             .put(0, 2)
             .put(0, 5)
             .put(100, 16)
             .put(100 ^ 0xFFFF, 16)
             .bytes("short")
             .done();
       },
       std::string(100, 'A'), "damaged", "data end early"},
      {"deflate64: a distance before the start copies zeros", 9, 0,
       [] {
         // 3 bytes from 2 back, after one byte: a zero, the byte, a zero.
         return Bits()
             .put(1, 1)
             .put(1, 2)
             .code(0x30 + 'a', 8)
             .code(1, 7)
             .code(1, 5)
             .code(0, 7)
             .done();
       },
       std::string("a\0a\0", 4), "intact", ""},
      {"deflate64: code length codes oversubscribed", 9, 0,
       [] {
         Bits bits;
         bits.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(15, 4);
         for (int i = 0; i < 19; ++i)
           bits.put(1, 3);
         return bits.done();
       },
       "A", "damaged", "bad Huffman table"},
      {"deflate64: the data end in a block", 9, 0,
       [] { return Bits().put(1, 1).put(1, 2).code(0x30 + 'a', 8).done(); }, "aa", "damaged",
       "data end early"},
  };
  return table;
}

TEST(ZipLegacyDecoders, EachStreamDecodesOrFailsWithItsPhrase) {
  for (const Case& row : cases()) {
    SCOPED_TRACE(row.label);
    const std::vector<std::uint8_t> packed = row.packed();
    MemoryBytes bytes(packed);
    const std::span<const std::uint8_t> original(
        reinterpret_cast<const std::uint8_t*>(row.original.data()), row.original.size());
    Member member;
    member.methodNumber = row.method;
    member.flags = row.flags;
    member.packed = packed.size();
    member.size = row.declared != ~std::uint64_t{0} ? row.declared : original.size();
    member.crc = crc32Of(original);
    const MemberTest test = testMember(ArchiveKind::Zip2, member, bytes);
    EXPECT_EQ(testWord(test.answer), row.answer);
    EXPECT_EQ(test.what, row.what);
  }
}

}  // namespace
}  // namespace vorka
