// ARC's decoders on small hand-made streams: the rules of each method that
// a fixture shows only by luck (0x90 0 is no repeatable byte, the code of
// a string before its slot is filled, the string that a clear adds), and
// the hostile streams, each ended by its fault phrase: a tree node out of
// range, a tree whose codes loop back to the root, a code past the table,
// data that end early, bytes past the declared size refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formats/arc_dynamic_lzw.h"
#include "formats/arc_old_crunch.h"
#include "formats/arc_packed.h"
#include "formats/arc_squeezed.h"
#include "formats/file_bytes.h"
#include "formats/member_test.h"
#include "header_bytes.h"

namespace vorka {
namespace {

using testing::appendLe;
using testing::Bytes;
using testing::referenceCrc16;
using testing::spanOf;

// Codes of bits bits each, from the lowest bit up (methods 8 and 9, all
// within their first group).
Bytes lowFirst(std::initializer_list<unsigned> codes, unsigned bits) {
  Bytes bytes;
  std::uint32_t pending = 0;
  unsigned held = 0;
  for (const unsigned code : codes) {
    pending |= code << held;
    held += bits;
    while (held >= 8) {
      bytes.push_back(static_cast<char>(pending & 0xFF));
      pending >>= 8;
      held -= 8;
    }
  }
  if (held > 0) bytes.push_back(static_cast<char>(pending));
  return bytes;
}

// codes as lowFirst gives them, the rest of their group of bits bytes
// skipped, as a clear skips it.
Bytes wholeGroup(std::initializer_list<unsigned> codes, unsigned bits) {
  Bytes bytes = lowFirst(codes, bits);
  bytes.resize((bytes.size() + bits - 1) / bits * bits, '\0');
  return bytes;
}

// 12-bit codes, two in three bytes, the highest bit first (methods 5 to 7).
Bytes twelveBit(std::initializer_list<unsigned> codes) {
  Bytes bytes;
  bool half = false;
  for (const unsigned code : codes) {
    if (!half) {
      bytes.push_back(static_cast<char>(code >> 4));
      bytes.push_back(static_cast<char>((code & 0x0F) << 4));
    } else {
      bytes.back() = static_cast<char>(bytes.back() | (code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
    }
    half = !half;
  }
  return bytes;
}

// A squeezed member's tree: its nodes' children.
Bytes tree(std::initializer_list<int> children) {
  Bytes bytes;
  appendLe(bytes, children.size() / 2, 2);
  for (const int child : children)
    appendLe(bytes, static_cast<std::uint16_t>(child), 2);
  return bytes;
}

constexpr int kLeafA = -1 - 'A';
constexpr int kEnd = -257;
// The codes of the first hash's slots (a byte's string, a free slot, and
// the slot that the string "AA" gets after "A"), as the published hash
// places them; and those of method 7's.
constexpr unsigned kFirstA = 165, kFirstFree = 1, kFirstAA = 3359;
constexpr unsigned kFastA = 2112, kFastAA = 865;

struct Row {
  std::string_view name;
  MemberDecoder decode;
  Bytes packed;
  std::uint64_t declared;
  std::string_view fault;  // empty: sound
  Bytes given;             // the bytes given, for a sound end
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"a run repeats the byte before it",
       decodeArcPacked,
       Bytes("A\x90\x05"
             "B",
             4),
       6,
       {},
       "AAAAAB"},
      {"0x90 0 is the byte 0x90, and a repeat after it repeats the byte before",
       decodeArcPacked,
       Bytes("A\x90\x00\x90\x03", 5),
       4,
       {},
       Bytes("A\x90"
             "AA",
             4)},
      {"a run past the declared size is cut there",
       decodeArcPacked,
       Bytes("A\x90\xff", 3),
       10,
       {},
       Bytes(10, 'A')},
      {"a tree of one node", decodeArcSqueezed, tree({kLeafA, kEnd}) + "\x04", 2, {}, "AA"},
      {"a tree of no nodes holds only the end", decodeArcSqueezed, tree({}) + "\x00", 0, {}, ""},
      {"a squeezed member's bytes are run-length coded",
       decodeArcSqueezed,
       tree({kLeafA, 1, -1 - 0x90, -1 - 3}) + "\x1a" + Bytes(1, 0),
       3,
       {},
       "AAA"},
      {"more than 256 nodes", decodeArcSqueezed, Bytes("\x01\x01", 2), 1, "bad Huffman tree", {}},
      {"a child past the nodes",
       decodeArcSqueezed,
       tree({kLeafA, 1}) + "\x00",
       1,
       "bad Huffman tree",
       {}},
      {"a leaf past the end leaf",
       decodeArcSqueezed,
       tree({kLeafA, -258}) + "\x00",
       1,
       "bad Huffman tree",
       {}},
      {"a tree cut short",
       decodeArcSqueezed,
       tree({kLeafA, kEnd}).substr(0, 4),
       1,
       "data end early",
       {}},
      {"a tree whose codes loop back to the root",
       decodeArcSqueezed,
       tree({0, 0}) + "\xff\xff\xff",
       5,
       "data end early",
       {}},
      {"codes that end before the end code and the size",
       decodeArcSqueezed,
       tree({kLeafA, kEnd}) + "\x00",
       9,
       "data end early",
       {}},
      {"a crunched member of 13 bits",
       decodeArcCrunched,
       "\x0d" + lowFirst({'A'}, 9),
       1,
       "bad code size",
       {}},
      {"a crunched member's bits byte missing", decodeArcCrunched, "", 1, "data end early", {}},
      {"the string of the code about to be added",
       decodeArcSquashed,
       lowFirst({'A', 257}, 9),
       3,
       {},
       "AAA"},
      {"crunched bytes are run-length coded",
       decodeArcCrunched,
       "\x0c" + lowFirst({'A', 0x90, 4}, 9),
       4,
       {},
       "AAAA"},
      {"a clear adds a string no code names",
       decodeArcSquashed,
       wholeGroup({'A', 'B', 256}, 9) + lowFirst({'C', 257, 258}, 9),
       8,
       {},
       "ABCCCCCC"},
      {"a first code past the bytes", decodeArcSquashed, lowFirst({300}, 9), 3, "bad LZW code", {}},
      {"a code past the table", decodeArcSquashed, lowFirst({'A', 258}, 9), 3, "bad LZW code", {}},
      {"a code past the bytes after a clear",
       decodeArcCrunched,
       "\x0c" + wholeGroup({'A', 256}, 9) + lowFirst({257}, 9),
       3,
       "bad LZW code",
       {}},
      {"a string expanding past the declared size is cut there",
       decodeArcSquashed,
       lowFirst({'A', 257, 258, 259, 260}, 9),
       7,
       {},
       Bytes(7, 'A')},
      {"the first hash's string of the slot about to be filled",
       decodeArcCrunchedPlain,
       twelveBit({kFirstA, kFirstAA}),
       3,
       {},
       "AAA"},
      {"the faster hash's", decodeArcCrunchedFastHash, twelveBit({kFastA, kFastAA}), 3, {}, "AAA"},
      {"a first code of no byte",
       decodeArcCrunchedPlain,
       twelveBit({kFirstFree}),
       1,
       "bad LZW code",
       {}},
      {"a free slot not about to be filled",
       decodeArcCrunchedPacked,
       twelveBit({kFirstA, kFirstAA - 1}),
       3,
       "bad LZW code",
       {}},
  };
  return table;
}

TEST(ArcDecoders, EachStreamEndsAsItsMethodSays) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    MemoryBytes bytes(spanOf(row.packed));
    PackedInput in(bytes, 0, row.packed.size());
    UnpackedOutput out(row.declared, MemberChecksum::Crc16);
    const DecodeEnd end = row.decode(in, out, Member{});
    EXPECT_EQ(end.fault, row.fault);
    EXPECT_FALSE(end.undecodable);
    if (!row.fault.empty()) continue;
    EXPECT_EQ(out.count(), row.given.size());
    EXPECT_EQ(out.checksum(), referenceCrc16(row.given));
  }
}

}  // namespace
}  // namespace vorka
