#include "formats/lzh_lh1_decoder.h"

// The adaptive code has 314 symbols: 256 literals and match lengths 3 to
// 60 (symbol c copies c - 253 bytes). It starts as a tree of every symbol
// at frequency 1, paired in symbol order, and after each symbol its leaf
// and every node above it count one more, a node passing the next in the
// node order trading places with the last of its frequency, so that the
// nodes stay in order of frequency; when the root reaches 0x8000 every
// leaf's frequency is halved (rounded up) and the tree rebuilt. Both ends
// do the same, so the code needs no table in the data. A position's
// upper six bits are a static code of 3 to 8 bits (1 value of 3 bits, 3
// of 4, 8 of 5, 12 of 6, 24 of 7, 16 of 8), its lower six bits plain; the
// copy starts position + 1 bytes back. The window starts as spaces, so
// every position is within it. Every tree walk ends at a leaf: the tree
// is the decoder's own, never the data's.
#include <array>
#include <cstdint>
#include <cstring>

#include "formats/lzh_window.h"
#include "formats/msb_bit_reader.h"

namespace vorka {
namespace {

constexpr std::string_view kEndEarly = "data end early";

constexpr int kSymbols = 314;
constexpr int kNodes = kSymbols * 2 - 1;  // 627
constexpr int kRoot = kNodes - 1;
constexpr std::uint32_t kMostFrequent = 0x8000;
constexpr int kMatchBase = 253;
constexpr std::size_t kWindow = 4096;

// The adaptive tree: node n's children are son[n] and son[n] + 1 (a value
// of kNodes or more is the leaf of symbol value - kNodes); parent[] of a
// node, and of kNodes + symbol, its leaf's node.
class AdaptiveTree {
 public:
  AdaptiveTree() {
    for (int i = 0; i < kSymbols; ++i) {
      freq_[i] = 1;
      son_[i] = static_cast<std::uint16_t>(i + kNodes);
      parent_[i + kNodes] = static_cast<std::uint16_t>(i);
    }
    for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
      freq_[j] = freq_[i] + freq_[i + 1];
      son_[j] = static_cast<std::uint16_t>(i);
      parent_[i] = parent_[i + 1] = static_cast<std::uint16_t>(j);
    }
    freq_[kNodes] = 0xFFFFFFFF;  // a sentinel above every frequency
    parent_[kRoot] = 0;
  }

  int decode(MsbBitReader& bits) {
    int node = son_[kRoot];
    while (node < kNodes)
      node = son_[node + static_cast<int>(bits.bits(1))];
    const int symbol = node - kNodes;
    update(symbol);
    return symbol;
  }

 private:
  void update(int symbol) {
    if (freq_[kRoot] == kMostFrequent) rebuild();
    int c = parent_[symbol + kNodes];
    do {
      const std::uint32_t k = ++freq_[c];
      int l = c + 1;
      if (k > freq_[l]) {
        while (k > freq_[++l]) {
        }
        --l;
        freq_[c] = freq_[l];
        freq_[l] = k;
        const int i = son_[c];
        parent_[i] = static_cast<std::uint16_t>(l);
        if (i < kNodes) parent_[i + 1] = static_cast<std::uint16_t>(l);
        const int j = son_[l];
        son_[l] = static_cast<std::uint16_t>(i);
        parent_[j] = static_cast<std::uint16_t>(c);
        if (j < kNodes) parent_[j + 1] = static_cast<std::uint16_t>(c);
        son_[c] = static_cast<std::uint16_t>(j);
        c = l;
      }
      c = parent_[c];
    } while (c != 0);
  }

  void rebuild() {
    int j = 0;
    for (int i = 0; i < kNodes; ++i) {
      if (son_[i] >= kNodes) {
        freq_[j] = (freq_[i] + 1) / 2;
        son_[j] = son_[i];
        ++j;
      }
    }
    for (int i = 0, node = kSymbols; node < kNodes; i += 2, ++node) {
      const std::uint32_t f = freq_[i] + freq_[i + 1];
      int k = node - 1;
      while (f < freq_[k])
        --k;
      ++k;
      const std::size_t moved = static_cast<std::size_t>(node - k);
      std::memmove(&freq_[k + 1], &freq_[k], moved * sizeof freq_[0]);
      freq_[k] = f;
      std::memmove(&son_[k + 1], &son_[k], moved * sizeof son_[0]);
      son_[k] = static_cast<std::uint16_t>(i);
    }
    for (int i = 0; i < kNodes; ++i) {
      const int k = son_[i];
      parent_[k] = static_cast<std::uint16_t>(i);
      if (k < kNodes) parent_[k + 1] = static_cast<std::uint16_t>(i);
    }
  }

  std::array<std::uint32_t, kNodes + 1> freq_{};
  std::array<std::uint16_t, kNodes> son_{};
  std::array<std::uint16_t, kNodes + kSymbols> parent_{};
};

// The upper six bits of a position from the next 8 bits: {value, code
// length}.
struct UpperPosition {
  int value;
  int length;
};
constexpr UpperPosition upperPosition(std::uint32_t next8) {
  if (next8 < 0x20) return {0, 3};
  if (next8 < 0x50) return {1 + static_cast<int>((next8 - 0x20) >> 4), 4};
  if (next8 < 0x90) return {4 + static_cast<int>((next8 - 0x50) >> 3), 5};
  if (next8 < 0xC0) return {12 + static_cast<int>((next8 - 0x90) >> 2), 6};
  if (next8 < 0xF0) return {24 + static_cast<int>((next8 - 0xC0) >> 1), 7};
  return {48 + static_cast<int>(next8 - 0xF0), 8};
}

}  // namespace

DecodeEnd decodeLh1(PackedInput& in, UnpackedOutput& out, const Member&) {
  const std::uint64_t total = out.left();
  LzhWindow window(out, kWindow, ' ');
  MsbBitReader bits(in);
  AdaptiveTree tree;
  while (window.written() < total) {
    if (bits.overrun()) return {kEndEarly};
    const int symbol = tree.decode(bits);
    if (symbol < 256) {
      if (!window.put(static_cast<std::uint8_t>(symbol))) return {};
      continue;
    }
    bits.refill();
    const UpperPosition upper = upperPosition(bits.peek(8));
    bits.skip(upper.length);
    const std::size_t position = static_cast<std::size_t>(upper.value) << 6 | bits.bits(6);
    const std::size_t from = (window.at() - position - 1) & window.mask();
    if (!window.copy(from, static_cast<std::size_t>(symbol - kMatchBase))) return {};
  }
  if (bits.overrun()) return {kEndEarly};
  window.flush();
  return {};
}

}  // namespace vorka
