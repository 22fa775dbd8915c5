#include "examine/open_file_bytes.h"

#include <algorithm>

#include "examine/read_ahead_bytes.h"
#include "failures/kernel_errors.h"
#include "failures/run_time_error.h"
#include "formats/confirm_archive.h"

namespace vorka {
namespace {

// The first bytes of a stream that has more: its size is unknown, so it
// is given as more than any check reaches, and the bytes past those held
// read as none. A check that needs them (where a member ends, the end
// record of a ZIP archive) does not confirm, and none takes the end of
// the bytes held for the end of the file.
class StreamStartBytes final : public FileBytes {
 public:
  explicit StreamStartBytes(std::span<const std::uint8_t> held) : held_(held) {}
  std::uint64_t size() const override { return kLongerThanAnyCheck; }
  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override {
    return held_.at(offset, count);
  }

 private:
  static constexpr std::uint64_t kLongerThanAnyCheck = std::uint64_t{1} << 62;
  MemoryBytes held_;
};

// Raises the refusal error of a read of a file of kind.
[[noreturn]] void raiseReadRefused(int error, FileKind kind) {
  raiseSystemError(readErrorNumber(error, kind), RaiseSite::Read, error);
}

}  // namespace

OpenFileBytes::OpenFileBytes(FileSystem& files, int handle, std::uint64_t size,
                             std::span<const std::uint8_t> first)
    : files_(files),
      handle_(handle),
      size_(size),
      first_(first.first(static_cast<std::size_t>(std::min<std::uint64_t>(first.size(), size)))) {}

std::span<const std::uint8_t> OpenFileBytes::at(std::uint64_t offset, std::size_t count) {
  if (offset >= size_) return {};
  count = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::min(count, kMostBytesAtOnce), size_ - offset));
  const std::uint64_t end = offset + count;
  if (end <= first_.size()) return first_.subspan(static_cast<std::size_t>(offset), count);
  if (end <= kHeadBytes) {
    if (!headRead_) {
      readInto(0, static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadBytes)), head_);
      headRead_ = true;
    }
    // A file that shrank since its size was asked gives what it has.
    if (offset >= head_.size()) return {};
    const std::size_t from = static_cast<std::size_t>(offset);
    return std::span<const std::uint8_t>(head_).subspan(from, std::min(count, head_.size() - from));
  }
  // A request within one of the last two reads beyond the head is served
  // from it (a read that came back short, the file having shrunk, serves
  // the shortness too): the checks that read a window from the start read
  // it once, and a read at the start takes the whole window the stub
  // search reads there later, past the search from the end between them.
  for (FarRead& far : far_) {
    if (far.asked == 0 || offset < far.at || end > far.at + far.asked) continue;
    const std::size_t from = static_cast<std::size_t>(offset - far.at);
    if (from >= far.bytes.size()) return {};
    return std::span<const std::uint8_t>(far.bytes).subspan(
        from, std::min(count, far.bytes.size() - from));
  }
  FarRead& far = far_[nextFar_];
  nextFar_ = (nextFar_ + 1) % far_.size();
  far.at = offset;
  far.asked = offset == 0 ? static_cast<std::size_t>(
                                std::min<std::uint64_t>(size_, std::max(count, kMostBytesAtOnce)))
                          : count;
  readInto(offset, far.asked, far.bytes);
  return std::span<const std::uint8_t>(far.bytes).first(std::min(count, far.bytes.size()));
}

void OpenFileBytes::readInto(std::uint64_t offset, std::size_t count,
                             std::vector<std::uint8_t>& into) {
  into.resize(count);
  std::size_t got = 0;
  while (got < count) {
    const ReadAnswer answer = files_.readAt(handle_, offset + got, into.data() + got, count - got);
    if (answer.error != 0) raiseReadRefused(answer.error, FileKind::Regular);
    if (answer.count == 0) break;
    got += answer.count;
  }
  into.resize(got);
}

Confirmation confirmOpenFile(FileSystem& files, const OpenFile& file, const HeaderProbe& probe,
                             const WithConfirmedBytes& then) {
  const FileFacts facts = files.fileFacts(file.handle());
  if (facts.error != 0) raiseReadRefused(facts.error, facts.kind);
  if (facts.kind == FileKind::Regular) {
    OpenFileBytes bytes(files, file.handle(), facts.size, probe.view());
    const Confirmation confirmed = confirmArchive(bytes);
    if (then) {
      ReadAheadBytes ahead(files, file.handle(), facts.size);
      ReadAheadBytes tested(files, file.handle(), facts.size);
      then(ahead, tested, confirmed, false);
    }
    return confirmed;
  }
  // A stream is read on from where the probe left it, once: its bytes so
  // far are all that can be examined.
  std::vector<std::uint8_t> start(probe.bytes.begin(), probe.bytes.begin() + probe.size);
  bool ended = true;
  if (probe.size == kHeaderProbeSize) {
    start.resize(kMostStreamBytes);
    std::size_t got = probe.size;
    while (got < start.size()) {
      const ReadAnswer answer = files.read(file.handle(), start.data() + got, start.size() - got);
      if (answer.error != 0) raiseReadRefused(answer.error, files.fileKind(file.handle()));
      if (answer.count == 0) break;
      got += answer.count;
    }
    start.resize(got);
    ended = got < kMostStreamBytes;
  }
  const auto confirmHeld = [&](FileBytes& bytes) {
    const Confirmation confirmed = confirmArchive(bytes);
    if (then) {
      MemoryBytes tested(start);
      then(bytes, tested, confirmed, !ended);
    }
    return confirmed;
  };
  if (!ended) {
    StreamStartBytes bytes(start);
    return confirmHeld(bytes);
  }
  MemoryBytes bytes(start);
  return confirmHeld(bytes);
}

}  // namespace vorka
