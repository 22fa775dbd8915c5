#include "formats/arc_squeezed.h"

#include <array>
#include <cstdint>

#include "formats/arc_output.h"

namespace vorka {
namespace {

constexpr int kMostNodes = 256;
constexpr int kEndLeaf = -257;  // the leaf of the end of the data

// A 16-bit little-endian value, or -1 past the end of the data.
int wordFrom(PackedInput& in) {
  const int low = in.byte();
  const int high = in.byte();
  if (low < 0 || high < 0) return -1;
  return low | (high << 8);
}

}  // namespace

DecodeEnd decodeArcSqueezed(PackedInput& in, UnpackedOutput& out, const Member&) {
  const int nodes = wordFrom(in);
  if (nodes < 0) return {"data end early"};
  if (nodes > kMostNodes) return {"bad Huffman tree"};
  // Each node's children; a tree of no nodes has its root's both ends.
  std::array<std::array<std::int16_t, 2>, kMostNodes> tree;
  tree[0] = {kEndLeaf, kEndLeaf};
  for (int node = 0; node < nodes; ++node) {
    for (std::int16_t& child : tree[static_cast<std::size_t>(node)]) {
      const int word = wordFrom(in);
      if (word < 0) return {"data end early"};
      child = static_cast<std::int16_t>(word);
      if (child >= nodes || child < kEndLeaf) return {"bad Huffman tree"};
    }
  }
  ArcRunsOut runs(out);
  int node = 0;
  for (std::span<const std::uint8_t> stretch = in.take(); !stretch.empty(); stretch = in.take()) {
    for (const std::uint8_t byte : stretch) {
      for (int bit = 0; bit < 8; ++bit) {
        node = tree[static_cast<std::size_t>(node)][(byte >> bit) & 1];
        if (node >= 0) continue;
        if (node == kEndLeaf) {
          runs.flush();
          return {};
        }
        if (!runs.put(static_cast<std::uint8_t>(-1 - node))) return {};
        node = 0;
      }
    }
  }
  if (!runs.flush()) return {};
  // The data ended before their end code: a member given whole is sound,
  // as arc reads it, one short is not.
  if (out.left() > 0) return {"data end early"};
  return {};
}

}  // namespace vorka
