#include "scan/output/block_writer.h"

#include <algorithm>
#include <cstring>

namespace vorka {

BlockWriter::BlockWriter(ScanConsole& console)
    : console_(console), block_(new char[kBlockSize]) {}

void BlockWriter::append(std::string_view bytes) {
  while (!bytes.empty() && error_ == 0) {
    const std::size_t taken = std::min(bytes.size(), kBlockSize - used_);
    std::memcpy(block_.get() + used_, bytes.data(), taken);
    used_ += taken;
    bytes.remove_prefix(taken);
    if (used_ == kBlockSize) flush();
  }
}

int BlockWriter::flush() {
  if (error_ == 0 && used_ > 0) error_ = console_.writeOutput(block_.get(), used_);
  used_ = 0;
  return error_;
}

}  // namespace vorka
