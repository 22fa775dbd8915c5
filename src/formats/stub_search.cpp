#include "formats/stub_search.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "formats/arc.h"
#include "formats/arj.h"
#include "formats/byte_order.h"
#include "formats/container_headers.h"
#include "formats/header_marks.h"
#include "formats/lzh.h"
#include "formats/program_extent.h"

namespace vorka {
namespace {

// The search reads each stretch of offsets once into memory and checks
// every offset there; a candidate's header check reads through a view
// that answers from that copy. The offsets go a chunk at a time, the copy
// of each holding the chunk and a tail after it as long as the longest
// header a check reads from its offset: an ARJ header (4 + 2,600 + 4
// bytes), or an LZH level-1 base header (257 bytes) and its extended
// headers (65,535), longer than a level-2 header (65,535). The copy starts
// with what one read gives, enough for the chunk, an ARJ header and an LZH
// base header; it is lengthened to the whole tail, once, by the first
// check that reads anywhere within the tail past it, so that a walk of
// extended headers reads from the copy, never from the file. A check that
// reads past the tail (an ARC member's end, where the next header stands)
// gets the file's bytes, from the file, a few times at most.
constexpr std::uint64_t kChunk = 64 * 1024;
constexpr std::uint64_t kTail = 257 + 65535;

// The most candidates whose header is checked. A stub's code holds a few
// bytes that look like a header's start (a method's name in a string
// table, the marker in an instruction), never hundreds; bytes made to be
// candidates every few bytes, each a CRC of up to 64 KiB, would cost
// half a second a file. Past these the search gives up.
constexpr std::size_t kMostCandidates = 256;

// The most reads of the file past the copies, by all checks together: an
// ARC candidate whose size reaches past the tail costs one. Past these
// the search gives up too.
constexpr std::size_t kMostReadsPastCopies = 8;

// Worst-case work, for the default window of 64 KiB: two reads from the
// file a stretch (the first 72 KiB, then the rest of the tail; one alone
// when no check reads past the first), two stretches (behind a program,
// and the file's start), the program's section or header tables, and
// kMostReadsPastCopies; one pass over the offsets with the cheap
// conditions below. A candidate that meets them costs, on top: an ARJ one
// a NUL search and a CRC-32 of at most 2,600 bytes; an LZH one of level 0
// or 1 a sum of at most 255 bytes (and at level 1 a walk of at most 64
// extended headers, read from the copy); one of level 2 a walk of at most
// 64 extended headers and a CRC-16 of at most 65,535 bytes; an ARC one
// two header reads. A file of 0x60 0xEA repeated has no candidate at all
// (its basic header size reads 0xEA60). At most kMostCandidates are
// checked, so a crafted file costs at most 256 CRCs of 64 KiB (16 MiB of
// CRC-16, some 15 ms), where checking every candidate (one every 13 bytes
// of level-2 headers of the greatest size) would cost a CRC of some 300 MB.

// What one search has spent: the candidates checked and the reads past
// the copies; given up once either bound is reached.
struct SearchCost {
  std::size_t candidates = 0;
  std::size_t readsPastCopies = 0;
  bool gaveUp = false;
};

// A file's bytes with one stretch of them, from start, copied into memory:
// the bytes that the checks of the offsets from start up to end read (the
// offsets and the tail, within the file). A read that starts within the
// stretch is answered from the copy, lengthened to the whole stretch once
// when the read runs past what it holds; any other read is the file's,
// counted in cost, and none once the bound is reached.
class HeldStretch final : public FileBytes {
 public:
  HeldStretch(FileBytes& file, SearchCost& cost, std::uint64_t start, std::uint64_t end)
      : file_(file),
        cost_(cost),
        start_(start),
        end_(end),
        most_(static_cast<std::size_t>(
            std::min(end - start + kTail, file.size() - std::min(start, file.size())))) {
    // Room for the whole stretch, so that the held bytes never move while
    // a candidate's view of them is in use.
    held_.reserve(most_);
    held_.resize(std::min(most_, kMostBytesAtOnce));
    hold(0);
  }

  std::uint64_t size() const override { return file_.size(); }

  // Whether the checks of offset read within the stretch, and the first
  // offset past those whose checks do.
  bool covers(std::uint64_t offset) const { return offset >= start_ && offset < end_; }
  std::uint64_t end() const { return end_; }

  // The bytes held from offset on (none past them).
  std::span<const std::uint8_t> heldFrom(std::uint64_t offset) const {
    if (offset < start_ || offset - start_ >= held_.size()) return {};
    return std::span<const std::uint8_t>(held_).subspan(static_cast<std::size_t>(offset - start_));
  }

  std::span<const std::uint8_t> at(std::uint64_t offset, std::size_t count) override {
    const std::size_t wanted = std::min(count, kMostBytesAtOnce);
    if (offset >= start_ && offset - start_ < most_) {
      const auto from = static_cast<std::size_t>(offset - start_);
      if (wanted > held_.size() - std::min(from, held_.size()) && !lengthened_) {
        lengthened_ = true;
        const std::size_t filled = held_.size();
        held_.resize(most_);
        hold(filled);
      }
      // The stretch ends at the file's end, or holds the bytes asked for.
      if (from <= held_.size() &&
          (wanted <= held_.size() - from || start_ + held_.size() >= file_.size())) {
        return std::span<const std::uint8_t>(held_).subspan(from,
                                                            std::min(wanted, held_.size() - from));
      }
    }
    if (cost_.readsPastCopies == kMostReadsPastCopies) {
      cost_.gaveUp = true;
      return {};
    }
    ++cost_.readsPastCopies;
    return file_.at(offset, count);
  }

 private:
  // Copies the file's bytes into the copy from its filled bytes on, in
  // reads of at most kMostBytesAtOnce; the copy is cut to the bytes there
  // were (a file that shrank since its size was asked).
  void hold(std::size_t filled) {
    while (filled < held_.size()) {
      const auto read =
          file_.at(start_ + filled, std::min(held_.size() - filled, kMostBytesAtOnce));
      if (read.empty()) break;
      std::copy(read.begin(), read.end(), held_.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += read.size();
    }
    held_.resize(filled);
  }

  FileBytes& file_;
  SearchCost& cost_;
  std::uint64_t start_;
  std::uint64_t end_;
  std::size_t most_;
  bool lengthened_ = false;
  std::vector<std::uint8_t> held_;
};

// The first offset from from up to to of stretch (which holds them) that
// confirms, counting its candidates in cost.
std::optional<Confirmation> searchStretch(HeldStretch& stretch, SearchCost& cost,
                                          std::uint64_t from, std::uint64_t to) {
  // Each check, in the order of the checks at a file's start.
  using Check = std::optional<Confirmation> (*)(FileBytes&, std::uint64_t);
  using Test = bool (*)(std::span<const std::uint8_t>);
  constexpr std::pair<Test, Check> kChecks[] = {
      {mayBeArjMainHeader, confirmArjAt},
      {mayBeLzhHeader, confirmLzhAt},
      {startsArcMember, confirmArcAt},
  };
  for (std::uint64_t offset = from; offset < to; ++offset) {
    const auto here = stretch.heldFrom(offset);
    if (here.empty()) return std::nullopt;  // the file was shorter than it said
    for (const auto& [mayBe, confirm] : kChecks) {
      if (!mayBe(here)) continue;
      if (cost.candidates++ == kMostCandidates) cost.gaveUp = true;
      if (cost.gaveUp) return std::nullopt;
      if (auto found = confirm(stretch, offset)) return found;
      if (cost.gaveUp) return std::nullopt;
    }
  }
  return std::nullopt;
}

// The first offset from from up to to that confirms, a chunk at a time;
// those whose checks start holds are searched in it, without a read.
std::optional<Confirmation> searchOffsets(FileBytes& bytes, SearchCost& cost, std::uint64_t from,
                                          std::uint64_t to, HeldStretch& start) {
  for (std::uint64_t chunkStart = from; chunkStart < to && !cost.gaveUp;) {
    if (start.covers(chunkStart)) {
      const std::uint64_t chunkEnd = std::min(to, start.end());
      if (auto found = searchStretch(start, cost, chunkStart, chunkEnd)) return found;
      chunkStart = chunkEnd;
      continue;
    }
    const std::uint64_t chunkEnd = std::min(to, chunkStart + kChunk);
    HeldStretch stretch(bytes, cost, chunkStart, chunkEnd);
    if (auto found = searchStretch(stretch, cost, chunkStart, chunkEnd)) return found;
    chunkStart = chunkEnd;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Confirmation> findArchiveBehindStub(FileBytes& bytes, std::uint64_t window) {
  const std::uint64_t fileSize = bytes.size();
  const std::uint64_t firstEnd = std::min(window, fileSize);
  if (firstEnd <= 1) return std::nullopt;
  SearchCost cost;
  // The file's start, held from its first byte: the program's headers are
  // read from it too.
  HeldStretch start(bytes, cost, 0, std::min(firstEnd, kChunk + 1));
  const auto first = start.heldFrom(0);
  if ((first.size() >= 2 && first[0] == 0x60 && first[1] == 0xEA) || mayBeLzhHeader(first) ||
      startsArcMember(first) || startsWithContainerHeader(start)) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> end = programEnd(start);
  if (end && *end < fileSize) {
    const std::uint64_t behind = std::max<std::uint64_t>(*end, 1);
    const std::uint64_t to = behind + std::min(window, fileSize - behind);
    if (auto found = searchOffsets(bytes, cost, behind, to, start)) return found;
  }
  const std::uint64_t to = end ? std::min(firstEnd, *end) : firstEnd;
  return searchOffsets(bytes, cost, 1, to, start);
}

}  // namespace vorka
