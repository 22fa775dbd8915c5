#include "vorka/output_buffer.h"

#include <cstring>
#include <new>

#include "system/terminal_system.h"

namespace vorka {

OutputBuffer::OutputBuffer(TerminalSystem& system)
    : system_(system),
      data_(new (std::nothrow) char[kCapacity]),
      capacity_(data_ ? kCapacity : 0) {}

void OutputBuffer::append(std::string_view bytes) {
  if (bytes.size() > capacity_ - used_) {
    flush();
    if (bytes.size() > capacity_) {
      system_.writeOutput(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(data_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputBuffer::append(char byte) { append(std::string_view(&byte, 1)); }

void OutputBuffer::flush() {
  if (used_ != 0) system_.writeOutput(data_.get(), used_);
  used_ = 0;
}

}  // namespace vorka
