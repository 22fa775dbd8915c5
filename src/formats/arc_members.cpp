#include "formats/arc_members.h"

// The ARC walk: from the first header on, each member header decoded by
// decodeArcHeaderIn and given to the sink, the next one where its packed
// data end, up to the end mark 0x1A 0x00. Headers are decoded from a
// window of the file read at once, so that a chain of members that lie
// close together (size-0 members, 29 bytes each) costs one read per window
// and not one per member; the window is read again only where a header
// does not lie whole within it. Every member takes at least 25 bytes of
// the file, so a walk gives at most the file's size / 25 members and ends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/arc.h"

namespace vorka {
namespace {

// The words of the methods, by number, as arc 5.21's listing names them
// (its "--" for 1 and 2 is stored; 5 to 8 are its forms of crunching),
// and 10 and 11 as lsar names PKWARE's later methods.
constexpr std::array<std::string_view, 12> kMethodWords = {
    "",           // 0: the end mark, no member
    "stored",     // 1: the old form, with a 25-byte header
    "stored",     // 2
    "packed",     // 3: runs of a byte
    "squeezed",   // 4: runs, then Huffman codes
    "crunched",   // 5: LZW of 12 bits, not packed
    "crunched",   // 6: packed, then LZW of 12 bits
    "crunched",   // 7: packed, then LZW with a faster hash
    "crunched",   // 8: packed, then LZW of up to 12 bits, cleared as it fills
    "squashed",   // 9: LZW of up to 13 bits (PKWARE's archivers)
    "crushed",    // 10
    "distilled",  // 11
};

std::string_view methodWord(std::uint8_t method) {
  return method < kMethodWords.size() ? kMethodWords[method] : std::string_view{};
}

// How many bytes a window asks for: enough for some hundreds of headers.
constexpr std::size_t kWindowSize = 8 * 1024;

// The file's bytes from some offset on, as one read gave them.
class HeaderWindow {
 public:
  explicit HeaderWindow(FileBytes& bytes) : bytes_(bytes) {}

  // The bytes from offset on: at least a whole header's worth, or all that
  // the file holds from there. Reads again only when the window holds
  // fewer.
  std::span<const std::uint8_t> from(std::uint64_t offset) {
    if (!holds(offset)) {
      window_ = bytes_.at(offset, kWindowSize);
      windowAt_ = offset;
    }
    return window_.subspan(static_cast<std::size_t>(offset - windowAt_));
  }

 private:
  bool holds(std::uint64_t offset) const {
    if (offset < windowAt_ || offset - windowAt_ > window_.size()) return false;
    const std::uint64_t left = window_.size() - (offset - windowAt_);
    return left >= kMostArcHeaderSize || windowAt_ + window_.size() == bytes_.size();
  }

  FileBytes& bytes_;
  std::span<const std::uint8_t> window_;
  std::uint64_t windowAt_ = 0;
};

std::string damageAt(std::uint64_t index, std::string_view what) {
  return "member " + std::to_string(index) + ": " + std::string(what);
}

}  // namespace

MemberWalk walkArcMembers(FileBytes& bytes, std::uint64_t offset, MemberSink& sink) {
  MemberWalk walk;
  HeaderWindow window(bytes);
  std::uint64_t at = offset;
  for (;;) {
    if (at >= bytes.size()) {
      walk.damage = damageAt(walk.members, "no end marker");
      return walk;
    }
    const auto here = window.from(at);
    if (startsArcEndMark(here)) return walk;
    const auto header = decodeArcHeaderIn(here, at);
    if (!header) {
      walk.damage =
          damageAt(walk.members, startsArcHeaderCutShort(here) ? "header past the end of the file"
                                                               : "not a member header");
      return walk;
    }
    if (header->nextAt > bytes.size()) {
      walk.damage = damageAt(walk.members, "data past the end of the file");
      return walk;
    }
    Member member;
    member.index = walk.members;
    member.name = header->name;
    member.coding = NameCoding::CodePage437;
    member.size = header->originalSize;
    member.packed = header->packedSize;
    member.method = methodWord(header->method);
    member.methodNumber = header->method;
    member.crc = header->crc;
    member.crcDigits = 4;
    member.modified = fromDosDateTime(header->date, header->time);
    member.dataAt = header->dataAt;
    sink.member(member);
    ++walk.members;
    at = header->nextAt;
  }
}

}  // namespace vorka
