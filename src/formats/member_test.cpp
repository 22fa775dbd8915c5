#include "formats/member_test.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "formats/arc_dynamic_lzw.h"
#include "formats/arc_old_crunch.h"
#include "formats/arc_packed.h"
#include "formats/arc_squeezed.h"
#include "formats/arj_fastest_decoder.h"
#include "formats/arj_huffman_decoder.h"
#include "formats/deflate64_decoder.h"
#include "formats/lzh_lh1_decoder.h"
#include "formats/lzh_lz5_decoder.h"
#include "formats/lzh_lzs_decoder.h"
#include "formats/lzh_static_huffman.h"
#include "formats/stored_decoder.h"
#include "formats/zip_bzip2.h"
#include "formats/zip_deflated.h"
#include "formats/zip_implode_decoder.h"
#include "formats/zip_lzma.h"
#include "formats/zip_reduce_decoder.h"
#include "formats/zip_shrink_decoder.h"
#include "formats/zip_xz.h"
#include "formats/zip_zstd.h"

namespace vorka {
namespace {

// The decoders by family and method: a row's word, where it has one, is
// matched against the member's method word (LZH names its methods); else
// its number against the member's method number.
struct DecoderRow {
  Family family;
  std::uint32_t number;
  std::string_view word;
  MemberDecoder decode;
};

// clang-format off: one row a line
constexpr auto kDecoders = std::to_array<DecoderRow>({
    {Family::Zip, 0, {}, decodeStored},
    {Family::Zip, 1, {}, decodeShrink},
    {Family::Zip, 2, {}, decodeReduce},
    {Family::Zip, 3, {}, decodeReduce},
    {Family::Zip, 4, {}, decodeReduce},
    {Family::Zip, 5, {}, decodeReduce},
    {Family::Zip, 6, {}, decodeImplode},
    {Family::Zip, 8, {}, decodeDeflated},
    {Family::Zip, 9, {}, decodeDeflate64},
    {Family::Zip, 12, {}, decodeBzip2},
    {Family::Zip, 14, {}, decodeLzma},
    {Family::Zip, 93, {}, decodeZstd},
    {Family::Zip, 95, {}, decodeXz},
    {Family::Arj, 0, {}, decodeStored},
    {Family::Arj, 1, {}, decodeArjHuffman},
    {Family::Arj, 2, {}, decodeArjHuffman},
    {Family::Arj, 3, {}, decodeArjHuffman},
    {Family::Arj, 4, {}, decodeArjFastest},
    {Family::Lzh, 0, "lh0", decodeStored},
    {Family::Lzh, 0, "lz4", decodeStored},
    {Family::Lzh, 0, "lh1", decodeLh1},
    {Family::Lzh, 0, "lh4", decodeLh4},
    {Family::Lzh, 0, "lh5", decodeLh5},
    {Family::Lzh, 0, "lh6", decodeLh6},
    {Family::Lzh, 0, "lh7", decodeLh7},
    {Family::Lzh, 0, "lzs", decodeLzs},
    {Family::Lzh, 0, "lz5", decodeLz5},
    {Family::Arc, 1, {}, decodeStored},
    {Family::Arc, 2, {}, decodeStored},
    {Family::Arc, 3, {}, decodeArcPacked},
    {Family::Arc, 4, {}, decodeArcSqueezed},
    {Family::Arc, 5, {}, decodeArcCrunchedPlain},
    {Family::Arc, 6, {}, decodeArcCrunchedPacked},
    {Family::Arc, 7, {}, decodeArcCrunchedFastHash},
    {Family::Arc, 8, {}, decodeArcCrunched},
    {Family::Arc, 9, {}, decodeArcSquashed},
});
// clang-format on

std::string hexOf(std::uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*" PRIx32, digits, value);
  return text;
}

// The method as the format names it: "method lh5", "method-7" (ARJ's
// words are already so).
std::string methodName(const Member& member) {
  if (member.method.empty()) return "method-" + std::to_string(member.methodNumber);
  if (member.method.starts_with("method")) return std::string(member.method);
  return "method " + std::string(member.method);
}

}  // namespace

std::string_view testWord(TestAnswer answer) {
  switch (answer) {
    case TestAnswer::Intact:
      return "intact";
    case TestAnswer::Damaged:
      return "damaged";
    case TestAnswer::Encrypted:
      return "encrypted";
    case TestAnswer::Unsupported:
      return "unsupported";
  }
  return "unsupported";
}

MemberDecoder decoderFor(Family family, const Member& member) {
  for (const DecoderRow& row : kDecoders) {
    if (row.family != family) continue;
    if (row.word.empty() ? row.number == member.methodNumber : row.word == member.method) {
      return row.decode;
    }
  }
  return nullptr;
}

MemberTest testMember(ArchiveKind kind, const Member& member, FileBytes& bytes) {
  if (member.directory || member.label) return {};
  if (member.encrypted) return {TestAnswer::Encrypted, {}};
  if (member.split) return {TestAnswer::Unsupported, "in another part"};
  const Family family = factsOf(kind).family;
  const MemberDecoder decode = decoderFor(family, member);
  if (decode == nullptr) return {TestAnswer::Unsupported, methodName(member)};
  PackedInput in(bytes, member.dataAt, member.packed);
  UnpackedOutput out(member.size,
                     member.crcDigits == 4 ? MemberChecksum::Crc16 : MemberChecksum::Crc32);
  const DecodeEnd end = decode(in, out, member);
  if (end.undecodable) return {TestAnswer::Unsupported, std::string(end.fault)};
  if (!end.fault.empty()) return {TestAnswer::Damaged, std::string(end.fault)};
  if (in.cut()) return {TestAnswer::Damaged, "data past the end of the file"};
  if (out.over())
    return {TestAnswer::Damaged, "more than its size of " + std::to_string(member.size)};
  if (out.count() != member.size) {
    return {TestAnswer::Damaged,
            "size " + std::to_string(out.count()) + ", expected " + std::to_string(member.size)};
  }
  if (out.checksum() != member.crc) {
    return {TestAnswer::Damaged, "CRC " + hexOf(out.checksum(), member.crcDigits) + ", expected " +
                                     hexOf(member.crc, member.crcDigits)};
  }
  return {};
}

}  // namespace vorka
