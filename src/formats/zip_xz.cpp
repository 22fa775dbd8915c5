#include "formats/zip_xz.h"

#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "formats/liblzma_stream.h"

namespace vorka {
namespace {

constexpr std::size_t kOutputSize = 128 * 1024;
constexpr std::uint64_t kMemoryLimit = 64 * 1024 * 1024;

}  // namespace

DecodeEnd decodeXz(PackedInput& in, UnpackedOutput& out, const Member&) {
  LiblzmaStream decoder;
  lzma_stream& stream = decoder.stream;
  const lzma_ret started = lzma_stream_decoder(&stream, kMemoryLimit, LZMA_TELL_UNSUPPORTED_CHECK);
  if (started != LZMA_OK) throw std::bad_alloc();
  std::vector<std::uint8_t> output(kOutputSize);
  lzma_action action = LZMA_RUN;
  for (;;) {
    if (stream.avail_in == 0 && action == LZMA_RUN) {
      const std::span<const std::uint8_t> packed = in.take();
      if (packed.empty()) action = LZMA_FINISH;
      stream.next_in = packed.data();
      stream.avail_in = packed.size();
    }
    stream.next_out = output.data();
    stream.avail_out = output.size();
    const lzma_ret status = lzma_code(&stream, action);
    const std::size_t made = output.size() - stream.avail_out;
    if (made != 0 && !out.take(std::span(output).first(made))) return {};
    switch (status) {
      case LZMA_OK:
        break;
      case LZMA_STREAM_END:
        in.giveBack(stream.avail_in);
        return {};
      case LZMA_MEM_ERROR:
        throw std::bad_alloc();
      case LZMA_MEMLIMIT_ERROR:
        return {"memory over 64 MiB", true};
      case LZMA_UNSUPPORTED_CHECK:
        return {"xz check not decoded here", true};
      case LZMA_OPTIONS_ERROR:
        return {"xz options not decoded here", true};
      case LZMA_FORMAT_ERROR:
        return {"not xz data"};
      case LZMA_BUF_ERROR:
        return {"data end early"};
      default:
        return {"bad xz data"};
    }
  }
}

}  // namespace vorka
