#include "scan/output/block_writer.h"

#include <cstring>

namespace vorka {

BlockWriter::BlockWriter(ScanConsole& console, std::size_t blockSize)
    : console_(console), blockSize_(blockSize), block_(new char[blockSize]) {}

void BlockWriter::append(std::string_view record) {
  if (record.empty()) return;
  if (record.size() > blockSize_ - used_) flush();
  if (error_ != 0) return;
  if (record.size() > blockSize_) {
    error_ = console_.writeOutput(record.data(), record.size());
    return;
  }
  std::memcpy(block_.get() + used_, record.data(), record.size());
  used_ += record.size();
}

int BlockWriter::flush() {
  if (error_ == 0 && used_ > 0) error_ = console_.writeOutput(block_.get(), used_);
  used_ = 0;
  return error_;
}

}  // namespace vorka
