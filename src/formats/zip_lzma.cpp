#include "formats/zip_lzma.h"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "formats/liblzma_stream.h"

namespace vorka {
namespace {

constexpr std::size_t kOutputSize = 128 * 1024;
constexpr std::uint16_t kEndMarkerFlag = 0x0002;
constexpr std::uint64_t kMostDictionary = 64 * 1024 * 1024;
constexpr std::uint64_t kLeastDictionary = LZMA_DICT_SIZE_MIN;
// The version (2 bytes), the properties' size (2) and the properties (5).
constexpr std::size_t kHeaderSize = 9;
constexpr std::uint16_t kPropertiesSize = 5;
// lc < 9, lp < 5, pb < 5, packed as (pb * 5 + lp) * 9 + lc.
constexpr unsigned kPropertiesBound = 9 * 5 * 5;

}  // namespace

DecodeEnd decodeLzma(PackedInput& in, UnpackedOutput& out, const Member& member) {
  std::array<std::uint8_t, kHeaderSize> header{};
  for (std::uint8_t& byte : header) {
    const int next = in.byte();
    if (next < 0) return {"data end early"};
    byte = static_cast<std::uint8_t>(next);
  }
  if (header[2] + 256U * header[3] != kPropertiesSize) return {"bad LZMA header"};
  const unsigned shape = header[4];
  if (shape >= kPropertiesBound) return {"bad LZMA properties"};
  lzma_options_lzma options{};
  options.lc = shape % 9;
  options.lp = shape / 9 % 5;
  options.pb = shape / 45;
  if (options.lc + options.lp > LZMA_LCLP_MAX) return {"LZMA lc and lp over 4", true};
  const std::uint64_t dictionary = header[5] | std::uint64_t{header[6]} << 8 |
                                   std::uint64_t{header[7]} << 16 | std::uint64_t{header[8]} << 24;
  const std::uint64_t needed = std::min(dictionary, std::max(member.size, kLeastDictionary));
  if (needed > kMostDictionary) return {"dictionary over 64 MiB", true};
  options.dict_size = static_cast<std::uint32_t>(std::max(needed, kLeastDictionary));
  if ((member.flags & kEndMarkerFlag) != 0) {
    lzma_set_ext_size(options, UINT64_MAX);
  } else {
    // No end marker: the stream ends at the member's size.
    lzma_set_ext_size(options, member.size);
  }
  const std::array<lzma_filter, 2> filters{
      {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}}};
  LiblzmaStream decoder;
  lzma_stream& stream = decoder.stream;
  const lzma_ret started = lzma_raw_decoder(&stream, filters.data());
  if (started == LZMA_MEM_ERROR) throw std::bad_alloc();
  if (started != LZMA_OK) return {"LZMA properties not decoded here", true};
  std::vector<std::uint8_t> output(kOutputSize);
  lzma_action action = LZMA_RUN;
  for (;;) {
    if (stream.avail_in == 0 && action == LZMA_RUN) {
      const std::span<const std::uint8_t> packed = in.take();
      if (packed.empty()) {
        // What is buffered is decoded to its end, or the data ended early.
        action = LZMA_FINISH;
      }
      stream.next_in = packed.data();
      stream.avail_in = packed.size();
    }
    stream.next_out = output.data();
    stream.avail_out = output.size();
    const lzma_ret status = lzma_code(&stream, action);
    const std::size_t made = output.size() - stream.avail_out;
    if (made != 0 && !out.take(std::span(output).first(made))) return {};
    if (status == LZMA_STREAM_END) {
      in.giveBack(stream.avail_in);
      return {};
    }
    if (status == LZMA_MEM_ERROR) throw std::bad_alloc();
    if (status == LZMA_BUF_ERROR) return {"data end early"};
    if (status != LZMA_OK) return {"bad LZMA data"};
  }
}

}  // namespace vorka
