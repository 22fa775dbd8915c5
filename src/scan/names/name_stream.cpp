#include "scan/names/name_stream.h"

#include <cstdint>
#include <cstring>

namespace vorka {

NameStream::NameStream(FileSystem& files, int handle, char separator)
    : files_(files), handle_(handle), separator_(separator), block_(new char[kBlockSize]) {}

bool NameStream::refill() {
  if (ended_) return false;
  const ReadAnswer answer =
      files_.read(handle_, reinterpret_cast<std::uint8_t*>(block_.get()), kBlockSize);
  blocksBefore_ += end_;
  begin_ = 0;
  end_ = answer.count;
  if (answer.error != 0) error_ = answer.error;
  if (answer.error != 0 || answer.count == 0) ended_ = true;
  return !ended_;
}

bool NameStream::next(std::string& name) {
  name.clear();
  bool started = false;  // bytes of a name, or its separator, were seen
  for (;;) {
    if (begin_ == end_ && !refill()) return started && error_ == 0;
    const char* const from = block_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const void* const found = std::memchr(from, separator_, available);
    started = true;
    if (found == nullptr) {
      name.append(from, available);
      begin_ = end_;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - from);
    name.append(from, length);
    begin_ += length + 1;
    return true;
  }
}

}  // namespace vorka
