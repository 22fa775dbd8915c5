#include "formats/zip_bzip2.h"

#include <bzlib.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace vorka {
namespace {

constexpr std::size_t kOutputSize = 128 * 1024;

// libbz2's decoder state (its large memory: a block of 900 kB at most,
// as the method fixes), ended however the decoding ends.
class Bunzipper {
 public:
  Bunzipper() {
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) throw std::bad_alloc();
  }
  Bunzipper(const Bunzipper&) = delete;
  Bunzipper& operator=(const Bunzipper&) = delete;
  ~Bunzipper() { BZ2_bzDecompressEnd(&stream); }
  bz_stream stream{};
};

}  // namespace

DecodeEnd decodeBzip2(PackedInput& in, UnpackedOutput& out, const Member&) {
  Bunzipper bunzipper;
  bz_stream& stream = bunzipper.stream;
  std::vector<std::uint8_t> output(kOutputSize);
  for (;;) {
    if (stream.avail_in == 0) {
      const std::span<const std::uint8_t> packed = in.take();
      if (packed.empty()) return {"data end early"};
      // libbz2 does not write through next_in; its type just lacks const.
      stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(packed.data()));
      stream.avail_in = static_cast<unsigned>(packed.size());
    }
    stream.next_out = reinterpret_cast<char*>(output.data());
    stream.avail_out = static_cast<unsigned>(output.size());
    const int status = BZ2_bzDecompress(&stream);
    const std::size_t made = output.size() - stream.avail_out;
    if (made != 0 && !out.take(std::span(output).first(made))) return {};
    if (status == BZ_STREAM_END) {
      in.giveBack(stream.avail_in);
      return {};
    }
    if (status == BZ_MEM_ERROR) throw std::bad_alloc();
    if (status == BZ_DATA_ERROR_MAGIC) return {"not bzip2 data"};
    if (status != BZ_OK) return {"bad bzip2 data"};
  }
}

}  // namespace vorka
