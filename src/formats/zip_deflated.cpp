#include "formats/zip_deflated.h"

#define ZLIB_CONST
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace vorka {
namespace {

// The inflated bytes are handed on this many at a time.
constexpr std::size_t kOutputSize = 128 * 1024;

// zlib's inflate state, ended however the decoding ends.
class Inflater {
 public:
  Inflater() {
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    // The window starts as 32 KiB of zeros: a distance before the start
    // of the member copies zeros, as unzip -t takes it, and is no damage.
    static constexpr std::array<Bytef, 32 * 1024> kZeros{};
    inflateSetDictionary(&stream, kZeros.data(), kZeros.size());
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() { inflateEnd(&stream); }
  z_stream stream{};
};

}  // namespace

DecodeEnd decodeDeflated(PackedInput& in, UnpackedOutput& out, const Member&) {
  Inflater inflater;
  z_stream& stream = inflater.stream;
  std::vector<std::uint8_t> output(kOutputSize);
  // Whether the packed bytes are all given: zlib may still hold bits of
  // them, and a match's bytes not yet written for want of output space,
  // so it is called on until it makes no progress.
  bool given = false;
  for (;;) {
    if (stream.avail_in == 0 && !given) {
      const std::span<const std::uint8_t> packed = in.take();
      given = packed.empty();
      stream.next_in = packed.data();
      stream.avail_in = static_cast<uInt>(packed.size());
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = output.size() - stream.avail_out;
    if (made != 0 && !out.take(std::span(output).first(made))) return {};
    if (status == Z_STREAM_END) {
      in.giveBack(stream.avail_in);
      return {};
    }
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status == Z_BUF_ERROR && given) return {"data end early"};
    // Z_OK, or Z_BUF_ERROR when it wants more input; zlib's message of
    // what is wrong with the data is a fixed phrase of its own.
    if (status != Z_OK && status != Z_BUF_ERROR) {
      return {stream.msg != nullptr ? stream.msg : "bad deflate data"};
    }
  }
}

}  // namespace vorka
