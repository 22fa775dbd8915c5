#pragma once
// Opening the named file and reading its first bytes, through the file
// system seam. Every failure is raised with its error number and the errno
// that caused it.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/signature.h"
#include "system/file_system.h"

namespace vorka {

struct HeaderProbe {
  std::array<std::uint8_t, kHeaderProbeSize> bytes{};
  std::size_t size = 0;  // fewer than 45 for a short file
  std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

// The examination's file: at most one open at a time. It stays open until
// close() is called, the OpenFile ends, or the process ends (which closes
// it for free).
class OpenFile {
 public:
  explicit OpenFile(FileSystem& files) : files_(files) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool isOpen() const { return handle_ >= 0; }
  int handle() const { return handle_; }
  void adopt(int handle) { handle_ = handle; }
  // Closes the file, if one is open.
  void close();

 private:
  FileSystem& files_;
  int handle_ = -1;
};

// Opens name for reading into file, each backslash taken for a slash when
// backslashesAsSlashes is set. Returns false when it names no file in a
// directory that exists; raises every other failure.
bool openNamedFile(FileSystem& files, std::string_view name, bool backslashesAsSlashes,
                   OpenFile& file);

// Reads the first 45 bytes of file, or all it has when it is shorter,
// asking for no more than 45 in all. Raises a refused read (a directory is
// refused).
HeaderProbe readHeaderProbe(FileSystem& files, const OpenFile& file);

}  // namespace vorka
