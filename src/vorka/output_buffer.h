#pragma once
// Keeps the program's output in order in one buffer and hands it to the
// system in as few writes as possible: when the buffer is full and at the end.
#include <cstddef>
#include <memory>
#include <string_view>

namespace vorka {

class TerminalSystem;

class OutputBuffer {
 public:
  // The buffer's memory is taken from the heap, not the stack, so that a
  // small stack limit does not end the program; when none can be had, each
  // item is written as it comes.
  explicit OutputBuffer(TerminalSystem& system);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void append(std::string_view bytes);
  void append(char byte);
  // Writes out whatever is held; the buffer is empty afterwards.
  void flush();

 private:
  static constexpr std::size_t kCapacity = 8192;
  TerminalSystem& system_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_;  // kCapacity, or 0 when no memory could be had
  std::size_t used_ = 0;
};

}  // namespace vorka
