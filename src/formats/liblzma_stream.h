#pragma once
// liblzma's decoder state for one member, ended however the decoding ends:
// shared by the LZMA and xz methods of ZIP.
#include <lzma.h>

namespace vorka {

class LiblzmaStream {
 public:
  LiblzmaStream() = default;
  LiblzmaStream(const LiblzmaStream&) = delete;
  LiblzmaStream& operator=(const LiblzmaStream&) = delete;
  ~LiblzmaStream() { lzma_end(&stream); }
  lzma_stream stream = LZMA_STREAM_INIT;
};

}  // namespace vorka
