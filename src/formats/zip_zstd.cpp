#include "formats/zip_zstd.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace vorka {
namespace {

constexpr std::size_t kOutputSize = 128 * 1024;
constexpr int kMostWindowLog = 26;  // 64 MiB

class ZstdDecoder {
 public:
  ZstdDecoder() : context(ZSTD_createDCtx()) {
    if (context == nullptr) throw std::bad_alloc();
    ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, kMostWindowLog);
  }
  ZstdDecoder(const ZstdDecoder&) = delete;
  ZstdDecoder& operator=(const ZstdDecoder&) = delete;
  ~ZstdDecoder() { ZSTD_freeDCtx(context); }
  ZSTD_DCtx* context;
};

}  // namespace

DecodeEnd decodeZstd(PackedInput& in, UnpackedOutput& out, const Member&) {
  ZstdDecoder decoder;
  std::vector<std::uint8_t> output(kOutputSize);
  // What the decoder still wants to end its frame: 0 between frames.
  std::size_t due = 1;
  for (std::span<const std::uint8_t> packed = in.take(); !packed.empty(); packed = in.take()) {
    ZSTD_inBuffer input{packed.data(), packed.size(), 0};
    // Each call consumes input or fills output, until the stretch is used
    // and nothing decoded is held back.
    for (bool full = true; input.pos < input.size || full;) {
      ZSTD_outBuffer made{output.data(), output.size(), 0};
      due = ZSTD_decompressStream(decoder.context, &made, &input);
      if (ZSTD_isError(due)) {
        switch (ZSTD_getErrorCode(due)) {
          case ZSTD_error_frameParameter_windowTooLarge:
            return {"window over 64 MiB", true};
          case ZSTD_error_memory_allocation:
            throw std::bad_alloc();
          case ZSTD_error_checksum_wrong:
            return {"zstd checksum"};
          case ZSTD_error_prefix_unknown:
            return {"not zstd data"};
          default:
            return {"bad zstd data"};
        }
      }
      if (made.pos != 0 && !out.take(std::span(output).first(made.pos))) return {};
      full = made.pos == made.size;
    }
  }
  if (due != 0) return {"data end early"};
  return {};
}

}  // namespace vorka
