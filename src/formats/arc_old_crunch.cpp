#include "formats/arc_old_crunch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "formats/arc_output.h"

namespace vorka {
namespace {

constexpr std::uint32_t kSlots = 4096;
constexpr std::uint16_t kNoPrefix = 0xFFFF;

// The hash of methods 5 and 6: the middle 12 bits of the square of the
// sum with bit 11 set, in 16-bit arithmetic.
std::uint32_t firstHash(std::uint16_t prefix, std::uint8_t last) {
  const std::uint32_t sum = ((prefix + last) | 0x0800U) & 0xFFFFU;
  return ((sum * sum) >> 6) & 0x0FFFU;
}

// The hash of method 7.
std::uint32_t fastHash(std::uint16_t prefix, std::uint8_t last) {
  return (((prefix + last) & 0xFFFFU) * 15073U) & 0x0FFFU;
}

using Hash = std::uint32_t (*)(std::uint16_t, std::uint8_t);

struct Slot {
  std::uint16_t prefix = kNoPrefix;
  std::uint16_t next = 0;  // the next slot of its collision chain, 0 for none
  std::uint8_t last = 0;
  bool used = false;
};

class StringTable {
 public:
  explicit StringTable(Hash hash) : hash_(hash) {
    for (unsigned byte = 0; byte < 256; ++byte)
      add(kNoPrefix, static_cast<std::uint8_t>(byte));
  }

  const Slot& operator[](std::uint32_t code) const { return slots_[code]; }
  bool full() const { return added_ == kSlots; }

  // The slot the next string of prefix and last goes to (the table is not
  // full).
  std::uint32_t slotFor(std::uint16_t prefix, std::uint8_t last) const {
    std::uint32_t at = hash_(prefix, last);
    if (!slots_[at].used) return at;
    at = endOfChain(at);
    std::uint32_t free = (at + 101) & (kSlots - 1);
    while (slots_[free].used)
      free = (free + 1) & (kSlots - 1);
    return free;
  }

  void add(std::uint16_t prefix, std::uint8_t last) {
    const std::uint32_t at = slotFor(prefix, last);
    const std::uint32_t head = hash_(prefix, last);
    if (at != head) slots_[endOfChain(head)].next = static_cast<std::uint16_t>(at);
    slots_[at] = {prefix, 0, last, true};
    ++added_;
  }

 private:
  // A chain's slots were each free when it was linked, and a slot is
  // linked once: the chain ends within the table's slots.
  std::uint32_t endOfChain(std::uint32_t at) const {
    while (slots_[at].next != 0)
      at = slots_[at].next;
    return at;
  }

  Hash hash_;
  std::array<Slot, kSlots> slots_{};
  std::uint32_t added_ = 0;
};

// The next 12-bit code, or -1 at the end of the data.
class TwelveBitCodes {
 public:
  explicit TwelveBitCodes(PackedInput& in) : in_(in) {}
  int next() {
    const int first = in_.byte();
    if (first < 0) return -1;
    if (nibble_ >= 0) {
      const int code = (nibble_ << 8) | first;
      nibble_ = -1;
      return code;
    }
    const int second = in_.byte();
    if (second < 0) return -1;
    nibble_ = second & 0x0F;
    return (first << 4) | (second >> 4);
  }

 private:
  PackedInput& in_;
  int nibble_ = -1;
};

// The table, and the room a string is written in from its last byte
// back, then given forwards: on the heap, as a decoder runs on a worker
// thread's small stack.
struct Strings {
  explicit Strings(Hash hash) : table(hash) {}
  StringTable table;
  std::array<std::uint8_t, kSlots> string;
};

template <typename Out>
DecodeEnd decode(PackedInput& in, UnpackedOutput& unpacked, Hash hash) {
  const auto strings = std::make_unique<Strings>(hash);
  StringTable& table = strings->table;
  auto& string = strings->string;
  TwelveBitCodes codes(in);
  Out out(unpacked);
  int code = codes.next();
  if (code < 0) return {};
  if (!table[static_cast<std::uint32_t>(code)].used ||
      table[static_cast<std::uint32_t>(code)].prefix != kNoPrefix) {
    return {"bad LZW code"};
  }
  std::uint16_t previous = static_cast<std::uint16_t>(code);
  std::uint8_t first = table[previous].last;
  if (!out.put(first)) return {};
  while ((code = codes.next()) >= 0) {
    std::size_t at = string.size();
    std::uint32_t walk = static_cast<std::uint32_t>(code);
    if (!table[walk].used) {
      // A string's code given before its slot was filled: the one the
      // previous string and its own first byte are about to fill.
      if (table.full() || walk != table.slotFor(previous, first)) return {"bad LZW code"};
      string[--at] = first;
      walk = previous;
    }
    // Each prefix was filled before the string it is the prefix of: a
    // string is at most the table long.
    while (table[walk].prefix != kNoPrefix) {
      if (at == 1) return {"bad LZW code"};
      string[--at] = table[walk].last;
      walk = table[walk].prefix;
    }
    first = table[walk].last;
    string[--at] = first;
    if (!table.full()) table.add(previous, first);
    previous = static_cast<std::uint16_t>(code);
    if (!out.put(std::span(string).subspan(at))) return {};
  }
  out.flush();
  return {};
}

}  // namespace

DecodeEnd decodeArcCrunchedPlain(PackedInput& in, UnpackedOutput& out, const Member&) {
  return decode<ArcBytesOut>(in, out, firstHash);
}

DecodeEnd decodeArcCrunchedPacked(PackedInput& in, UnpackedOutput& out, const Member&) {
  return decode<ArcRunsOut>(in, out, firstHash);
}

DecodeEnd decodeArcCrunchedFastHash(PackedInput& in, UnpackedOutput& out, const Member&) {
  return decode<ArcRunsOut>(in, out, fastHash);
}

}  // namespace vorka
