// The walk of a ZIP archive's members: its central directory, found from
// the end record (formats/zip.h), entry by entry, each entry's local
// header checked against it. The directory is read into a window of fixed
// size, a central header's fixed part, name and extra field always within
// it, so that headers lying together come from one read and the memory
// taken does not grow with the entries.
#include "formats/zip_members.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/zip.h"

namespace vorka {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kCentralHeaderSize = 46;
// The longest central header the window must hold at once: its fixed
// part, the longest name and the longest extra field (its comment is
// skipped, not read).
constexpr std::size_t kWindowSize = kCentralHeaderSize + 0xFFFF + 0xFFFF;

constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kUtf8Flag = 0x0800;
constexpr std::uint16_t kUnicodePathTag = 0x7075;
constexpr std::uint32_t kDosDirectoryAttribute = 0x10;
constexpr std::uint32_t kEscaped32 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64ExtraTag = 0x0001;
constexpr std::uint32_t kSplitSignature = 0x08074B50;  // PK\7\8

// The methods by the numbers PKWARE's application note gives them; the
// numbers it keeps reserved (11, 13, 15, 17) and every other are unknown.
struct MethodWord {
  std::uint16_t number;
  std::string_view word;
};
constexpr auto kMethodWords = std::to_array<MethodWord>({
    {0, "stored"},        {1, "shrunk"},    {2, "reduced-1"}, {3, "reduced-2"},  {4, "reduced-3"},
    {5, "reduced-4"},     {6, "imploded"},  {7, "tokenized"}, {8, "deflated"},   {9, "deflate64"},
    {10, "dcl-imploded"}, {12, "bzip2"},    {14, "lzma"},     {16, "ibm-cmpsc"}, {18, "ibm-terse"},
    {19, "ibm-lz77"},     {20, "zstd-old"}, {93, "zstd"},     {94, "mp3"},       {95, "xz"},
    {96, "jpeg"},         {97, "wavpack"},  {98, "ppmd"},     {99, "aes"},
});

// The hosts by the number of the version-made-by's high byte.
constexpr auto kHostWords = std::to_array<std::string_view>({
    "dos",  "amiga",         "openvms", "unix",    "vm-cms", "atari", "os2",
    "mac",  "z-system",      "cp-m",    "windows", "mvs",    "vse",   "acorn",
    "vfat", "alternate-mvs", "beos",    "tandem",  "os400",  "osx",
});

constexpr std::uint8_t kDosHost = 0;

std::string_view methodWord(std::uint16_t number) {
  for (const MethodWord& method : kMethodWords) {
    if (method.number == number) return method.word;
  }
  return {};
}

std::string_view hostWord(std::uint8_t host) {
  return host < kHostWords.size() ? kHostWords[host] : std::string_view{};
}

// The central directory's bytes, read a window at a time into a buffer of
// its own, so that reads of local headers between entries leave it be.
class DirectoryWindow {
 public:
  DirectoryWindow(FileBytes& bytes, std::uint64_t end) : bytes_(bytes), end_(end) {}

  // The directory's bytes from offset on, as many as the window holds:
  // the window is read anew from offset (kWindowSize of them, fewer at the
  // directory's end) when fewer than want of them are in it.
  Bytes from(std::uint64_t offset, std::size_t want) {
    const bool inWindow = offset >= start_ && offset - start_ <= held_;
    if (!inWindow || held_ - (offset - start_) < want) load(offset);
    return Bytes(buffer_).subspan(static_cast<std::size_t>(offset - start_),
                                  held_ - static_cast<std::size_t>(offset - start_));
  }

 private:
  void load(std::uint64_t offset) {
    start_ = offset;
    held_ = 0;
    const std::uint64_t left = end_ > offset ? end_ - offset : 0;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, kWindowSize));
    while (held_ < wanted) {
      const Bytes read = bytes_.at(offset + held_, std::min(wanted - held_, kMostBytesAtOnce));
      if (read.empty()) break;
      std::copy(read.begin(), read.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(held_));
      held_ += read.size();
    }
  }

  FileBytes& bytes_;
  std::uint64_t end_;
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kWindowSize);
  std::uint64_t start_ = 0;
  std::size_t held_ = 0;
};

// The local header's sizes: from its ZIP64 field where they are escaped,
// which in a local header holds both, the uncompressed first.
struct LocalSizes {
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
};
std::optional<LocalSizes> localSizes(FileBytes& bytes, const ZipLocalHeader& local) {
  if (local.compressed != kEscaped32 && local.uncompressed != kEscaped32) {
    return LocalSizes{local.compressed, local.uncompressed};
  }
  const Bytes extra = bytes.at(local.nameAt + local.nameLength, local.extraLength);
  if (extra.size() < local.extraLength) return std::nullopt;
  const auto field = zipExtraField(extra, kZip64ExtraTag);
  if (!field) return std::nullopt;
  const auto uncompressed = le64At(*field, 0);
  const auto compressed = le64At(*field, 8);
  if (!uncompressed || !compressed) return std::nullopt;
  return LocalSizes{*compressed, *uncompressed};
}

// Whether the local header says what the central one does of its entry:
// the method, the name, and (where they do not follow the data) the CRC
// and the sizes.
bool localAgrees(FileBytes& bytes, const ZipLocalHeader& local, const ZipCentralHeader& central) {
  if (local.method != central.method || local.nameLength != central.name.size()) return false;
  if (!local.sizesAfterData()) {
    const auto sizes = localSizes(bytes, local);
    if (!sizes || local.crc != central.crc || sizes->compressed != central.compressed ||
        sizes->uncompressed != central.uncompressed) {
      return false;
    }
  }
  const Bytes name = bytes.at(local.nameAt, local.nameLength);
  return std::equal(name.begin(), name.end(), central.name.begin(), central.name.end());
}

// The name to list and how it is coded: the Info-ZIP Unicode path field's
// name where its CRC is of the header's name, UTF-8 where the flag says
// so, the code page of DOS for a DOS host, bytes else.
void nameOf(const ZipCentralHeader& central, Member& member) {
  member.name = central.name;
  if (const auto unicode = zipExtraField(central.extra, kUnicodePathTag)) {
    const auto crc = le32At(*unicode, 1);
    if (unicode->size() >= 5 && (*unicode)[0] == 1 && crc && *crc == crc32Of(central.name)) {
      member.name = unicode->subspan(5);
      member.coding = NameCoding::Utf8;
      return;
    }
  }
  if ((central.flags & kUtf8Flag) != 0) {
    member.coding = NameCoding::Utf8;
  } else {
    member.coding = central.host == kDosHost ? NameCoding::CodePage437 : NameCoding::Bytes;
  }
}

std::string damageAt(std::uint64_t index, std::string_view what) {
  return "member " + std::to_string(index) + ": " + std::string(what);
}

}  // namespace

MemberWalk walkZipMembers(FileBytes& bytes, std::uint64_t offset, MemberSink& sink) {
  static_cast<void>(offset);
  MemberWalk walk;
  const auto end = findZipDirectoryEnd(bytes);
  if (!end) {
    // The first part of a split set holds no directory: it is a part.
    const auto marker = le32At(bytes.at(0, 4), 0);
    if (marker && *marker == kSplitSignature) {
      walk.part = true;
      return walk;
    }
    walk.damage = damageAt(0, "no central directory");
    return walk;
  }
  walk.part = end->thisDisk != 0;
  const std::uint64_t start = end->endsAt - end->directorySize;
  // The bytes before the archive: where the directory is less where the
  // end record says it is (a self-extractor's prefix, when its offsets
  // count from the archive's start).
  const std::uint64_t prefix = start - end->directoryOffset;
  DirectoryWindow directory(bytes, end->endsAt);
  std::uint64_t at = start;
  // Every entry takes 46 bytes of the directory at least: the walk ends
  // with the directory's bytes, whatever count the end record states.
  for (std::uint64_t index = 0; index < end->entries; ++index) {
    if (end->endsAt - at < kCentralHeaderSize) {
      walk.damage = damageAt(index, "no central header");
      return walk;
    }
    const Bytes fixed = directory.from(at, kCentralHeaderSize);
    const std::size_t nameAndExtra =
        std::size_t{le16At(fixed, 28).value_or(0)} + le16At(fixed, 30).value_or(0);
    const auto central =
        decodeZipCentralHeader(directory.from(at, kCentralHeaderSize + nameAndExtra));
    if (!central || central->length > end->endsAt - at) {
      walk.damage = damageAt(index, "no central header");
      return walk;
    }
    Member member;
    member.index = index;
    nameOf(*central, member);
    member.size = central->uncompressed;
    member.packed = central->compressed;
    member.method = methodWord(central->method);
    member.methodNumber = central->method;
    member.crc = central->crc;
    member.modified = fromDosDateTime(central->date, central->time);
    member.encrypted = (central->flags & kEncryptedFlag) != 0;
    member.flags = central->flags;
    member.directory =
        (!central->name.empty() && central->name.back() == '/') ||
        (central->host == kDosHost && (central->externalAttributes & kDosDirectoryAttribute) != 0);
    member.host = hostWord(central->host);
    if (central->disk != end->thisDisk) {
      // In another part of a split set: its local header is not here.
      walk.part = true;
    } else {
      if (central->localOffset > end->directoryOffset) {
        walk.damage = damageAt(index, "local header past the directory");
        return walk;
      }
      const auto local = decodeZipLocalHeader(bytes, prefix + central->localOffset, start);
      if (!local) {
        walk.damage = damageAt(index, "no local header");
        return walk;
      }
      if (!localAgrees(bytes, *local, *central)) {
        walk.damage = damageAt(index, "local header disagrees");
        return walk;
      }
      if (central->compressed > bytes.size() - local->dataAt) {
        walk.damage = damageAt(index, "data past the end of the file");
        return walk;
      }
      if (central->compressed > start - local->dataAt) {
        walk.damage = damageAt(index, "data past the directory");
        return walk;
      }
      member.dataAt = local->dataAt;
    }
    sink.member(member);
    ++walk.members;
    at += central->length;
  }
  if (at != end->endsAt) walk.damage = damageAt(walk.members, "entry count");
  return walk;
}

}  // namespace vorka
