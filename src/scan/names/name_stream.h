#pragma once
// Names read from a list (a file or standard input), one at a time, so
// that a list of any length takes the memory of one block and one name.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "system/file_system.h"

namespace vorka {

class NameStream {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // Reads the names from the open handle through files; each name ends at
  // separator (a line feed, or NUL) or at the end of the list. Every other
  // byte, a carriage return among them, is a byte of the name.
  NameStream(FileSystem& files, int handle, char separator);
  NameStream(const NameStream&) = delete;
  NameStream& operator=(const NameStream&) = delete;

  // Reads the next name into name. False at the end of the list, or when a
  // read failed (error() then says how). An empty line is an empty name;
  // the end of the list after a separator is no name.
  bool next(std::string& name);
  // The bytes of the list taken by the names read so far, their
  // separators included.
  std::uint64_t bytesTaken() const { return blocksBefore_ + begin_; }
  // The errno of the read that failed; 0 while none has.
  int error() const { return error_; }

 private:
  // Reads the next block; false at the end of the list or on a failure.
  bool refill();

  FileSystem& files_;
  int handle_;
  char separator_;
  std::unique_ptr<char[]> block_;
  std::uint64_t blocksBefore_ = 0;  // the bytes of the blocks before this one
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace vorka
