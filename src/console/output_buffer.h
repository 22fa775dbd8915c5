#pragma once
// Keeps the program's output in order in one buffer and hands it to the
// system in as few writes as possible: when the buffer is full and at the end.
#include <cstddef>
#include <string_view>

namespace vorka {

class TerminalSystem;

class OutputBuffer {
 public:
  explicit OutputBuffer(TerminalSystem& system) : system_(system) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void append(std::string_view bytes);
  void append(char byte);
  // Writes out whatever is held; the buffer is empty afterwards.
  void flush();

 private:
  static constexpr std::size_t kCapacity = 8192;
  TerminalSystem& system_;
  std::size_t used_ = 0;
  char data_[kCapacity];
};

}  // namespace vorka
