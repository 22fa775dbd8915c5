#include "examine/stub_search.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "examine/arj_headers.h"
#include "examine/byte_order.h"
#include "examine/lzh_headers.h"

namespace vorka {
namespace {

// The search reads its stretch of the file once into memory and checks
// every offset there; a candidate's header check reads through a view
// that answers from that copy. The offsets go a chunk at a time, the
// copy of each holding the chunk and a tail after it as long as the
// longest header a check reads from its offset: an ARJ header (4 + 2,600
// + 4 bytes), or an LZH level-1 base header (257 bytes) and its extended
// headers (65,535), longer than a level-2 header (65,535). The copy
// starts with a short tail, enough for an ARJ header and an LZH base
// header, so that the chunk and it take one read; it is lengthened to the
// whole tail, once, only when a check reads past it. A check that reads
// past the copy anyway still gets the file's bytes, from the file: the
// tail decides only how often that happens, not what is confirmed.
constexpr std::uint64_t kChunk = 64 * 1024;
constexpr std::uint64_t kTail = 257 + 65535;
constexpr std::uint64_t kShortTail = kMostBytesAtOnce - kChunk + 1;

// The most candidates whose header is checked. A stub's code holds a few
// bytes that look like a header's start (a method's name in a string
// table, the marker in an instruction), never hundreds; bytes made to be
// candidates every few bytes, each a CRC of up to 64 KiB, would cost
// half a second a file. Past these the search gives up.
constexpr std::size_t kMostCandidates = 256;

// Worst-case work, for the default window of 64 KiB: two reads from the
// file (64 KiB less one plus the short tail, then the rest of the tail;
// one read alone when no check reads past the first) and one
// pass over the offsets with the cheap conditions below. A candidate
// that meets them costs, on top: an ARJ one a NUL search and a CRC-32 of
// at most 2,600 bytes; an LZH one of level 0 or 1 a sum of at most 255
// bytes (and at level 1 a walk of at most 64 extended headers, read from
// the copy); one of level 2 a walk of at most 64 extended headers and a
// CRC-16 of at most 65,535 bytes. A file of 0x60 0xEA repeated has no
// candidate at all (its basic header size reads 0xEA60). At most
// kMostCandidates are checked, so a crafted file costs at most 256 CRCs
// of 64 KiB (16 MiB of CRC-16, some 15 ms), where checking every
// candidate (one every 13 bytes of level-2 headers of the greatest size)
// would cost a CRC of some 300 MB.

// An ARJ main header's first bytes at here: the marker, a basic header
// size that holds the fixed part, a fixed part of at least 30 bytes
// within it, and the main header's file type.
bool mayBeArjMainHeader(std::span<const std::uint8_t> here) {
  if (here.size() <= 10 || here[0] != 0x60 || here[1] != 0xEA) return false;
  const std::uint16_t basicSize = *le16At(here, 2);
  const std::uint8_t firstHeaderSize = here[4];
  return basicSize >= 30 && basicSize <= kMostArjBasicHeader && firstHeaderSize >= 30 &&
         firstHeaderSize <= basicSize && here[10] == 2;
}

// An LZH header's first bytes at here: a method's form, '-' 'l' or 'p',
// two bytes and '-' from offset 2, and a level of 0 to 3 at 20.
bool mayBeLzhHeader(std::span<const std::uint8_t> here) {
  return here.size() > 20 && here[2] == '-' && (here[3] == 'l' || here[3] == 'p') &&
         here[6] == '-' && here[20] <= 3;
}

// Copies the file's bytes from start into held, from its filled bytes on,
// as many as it has room for or the file has, in reads of at most
// kMostBytesAtOnce; held is cut to the bytes there were.
void hold(FileBytes& bytes, std::uint64_t start, std::vector<std::uint8_t>& held,
          std::size_t filled = 0) {
  while (filled < held.size()) {
    const auto read = bytes.at(start + filled, std::min(held.size() - filled, kMostBytesAtOnce));
    if (read.empty()) break;
    std::copy(read.begin(), read.end(), held.begin() + static_cast<std::ptrdiff_t>(filled));
    filled += read.size();
  }
  held.resize(filled);
}

// A file's bytes with one stretch of them, from start, held in memory: a
// read within the stretch, or one that runs to the file's end within it,
// is answered from the stretch; any other from the file. The stretch is
// lengthened to most bytes, once, by the first read that runs past it;
// held's room for them is reserved, so that its bytes never move.
class HeldStretch final : public FileBytes {
 public:
  HeldStretch(FileBytes& file, std::uint64_t start, std::vector<std::uint8_t>& held,
              std::size_t most)
      : file_(file), start_(start), held_(held), most_(most) {}

  std::uint64_t size() const override { return file_.size(); }

  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override {
    if (offset >= start_ && offset - start_ <= held_.size()) {
      const std::size_t from = static_cast<std::size_t>(offset - start_);
      const std::size_t wanted = std::min(count, kMostBytesAtOnce);
      if (wanted > held_.size() - from && held_.size() < most_ &&
          start_ + held_.size() < file_.size()) {
        const std::size_t filled = held_.size();
        held_.resize(most_);
        hold(file_, start_, held_, filled);
      }
      const std::size_t left = held_.size() - from;
      if (wanted <= left || start_ + held_.size() >= file_.size()) {
        return std::span<const std::uint8_t>(held_).subspan(from, std::min(wanted, left));
      }
    }
    return file_.at(offset, count);
  }

 private:
  FileBytes& file_;
  std::uint64_t start_;
  std::vector<std::uint8_t>& held_;
  std::size_t most_;
};

}  // namespace

std::optional<Confirmation> findArchiveBehindStub(FileBytes& bytes, std::uint64_t window) {
  const std::uint64_t fileSize = bytes.size();
  const std::uint64_t end = std::min(window, fileSize);
  std::vector<std::uint8_t> held;
  std::size_t checked = 0;
  for (std::uint64_t chunkStart = 1; chunkStart < end; chunkStart += kChunk) {
    const std::uint64_t chunkEnd = std::min(end, chunkStart + kChunk);
    const auto most =
        static_cast<std::size_t>(std::min(chunkEnd - chunkStart + kTail, fileSize - chunkStart));
    held.reserve(most);
    held.resize(static_cast<std::size_t>(
        std::min<std::uint64_t>(chunkEnd - chunkStart + kShortTail, most)));
    hold(bytes, chunkStart, held);
    HeldStretch view(bytes, chunkStart, held, most);
    for (std::uint64_t offset = chunkStart; offset < chunkEnd; ++offset) {
      const std::size_t from = static_cast<std::size_t>(offset - chunkStart);
      if (from >= held.size()) return std::nullopt;  // the file was shorter than it said
      const auto here = std::span<const std::uint8_t>(held).subspan(from);
      if (mayBeArjMainHeader(here)) {
        if (checked++ == kMostCandidates) return std::nullopt;
        if (auto found = confirmArjAt(view, offset)) return found;
      }
      if (mayBeLzhHeader(here)) {
        if (checked++ == kMostCandidates) return std::nullopt;
        if (auto found = confirmLzhAt(view, offset)) return found;
      }
    }
  }
  return std::nullopt;
}

}  // namespace vorka
