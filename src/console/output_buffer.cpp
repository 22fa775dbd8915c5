#include "console/output_buffer.h"

#include <cstring>

#include "system/terminal_system.h"

namespace vorka {

void OutputBuffer::append(std::string_view bytes) {
  if (bytes.size() > kCapacity - used_) {
    flush();
    if (bytes.size() > kCapacity) {
      system_.writeOutput(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(data_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputBuffer::append(char byte) {
  if (used_ == kCapacity) flush();
  data_[used_++] = byte;
}

void OutputBuffer::flush() {
  if (used_ != 0) system_.writeOutput(data_, used_);
  used_ = 0;
}

}  // namespace vorka
