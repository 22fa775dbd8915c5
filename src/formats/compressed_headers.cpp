#include "formats/compressed_headers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formats/byte_order.h"
#include "formats/crc.h"

namespace vorka {
namespace {

using Bytes = std::span<const std::uint8_t>;

// The most bytes a header with names or an extra field may take (gzip,
// lzop): a header that does not end within them is not confirmed.
constexpr std::size_t kLongHeaderWindow = 64 * 1024;

bool startsWith(Bytes bytes, std::string_view magic) {
  return bytes.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin(), [](char want, std::uint8_t got) {
           return static_cast<std::uint8_t>(want) == got;
         });
}

// The count-byte big-endian number at offset (count 1 to 8), nothing where
// it does not lie wholly within bytes.
std::optional<std::uint64_t> bigEndianAt(Bytes bytes, std::size_t offset, std::size_t count) {
  if (offset > bytes.size() || bytes.size() - offset < count) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = (value << 8) | bytes[offset + i];
  return value;
}

// The offset just past the NUL that ends the string at offset, nothing
// where no NUL ends it within bytes.
std::optional<std::size_t> pastNul(Bytes bytes, std::size_t offset) {
  if (offset >= bytes.size()) return std::nullopt;
  const auto nul = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(), 0);
  if (nul == bytes.end()) return std::nullopt;
  return static_cast<std::size_t>(nul - bytes.begin()) + 1;
}

// ---- gzip

constexpr std::uint8_t kGzipText = 0x01;
constexpr std::uint8_t kGzipHeaderCrc = 0x02;
constexpr std::uint8_t kGzipExtra = 0x04;
constexpr std::uint8_t kGzipName = 0x08;
constexpr std::uint8_t kGzipComment = 0x10;
constexpr std::uint8_t kGzipKnownFlags =
    kGzipText | kGzipHeaderCrc | kGzipExtra | kGzipName | kGzipComment;
constexpr std::size_t kGzipFixedSize = 10;
constexpr std::size_t kGzipTrailerSize = 8;

// Whether the extra field's subfields (two ID bytes, a 16-bit length, the
// data) fill it exactly.
bool gzipSubfieldsFill(Bytes extra) {
  std::size_t at = 0;
  while (at < extra.size()) {
    const auto length = le16At(extra, at + 2);
    if (!length || extra.size() - at - 4 < *length) return false;
    at += 4 + *length;
  }
  return true;
}

// The offset just past the gzip header, nothing where it is not whole.
std::optional<std::size_t> gzipHeaderEnd(Bytes head) {
  if (head.size() < kGzipFixedSize || head[0] != 0x1F || head[1] != 0x8B || head[2] != 8 ||
      (head[3] & ~kGzipKnownFlags) != 0) {
    return std::nullopt;
  }
  const std::uint8_t flags = head[3];
  const std::uint8_t extraFlags = head[8];  // 2 slowest, 4 fastest, or none
  if (extraFlags != 0 && extraFlags != 2 && extraFlags != 4) return std::nullopt;
  std::size_t at = kGzipFixedSize;
  if (flags & kGzipExtra) {
    const auto length = le16At(head, at);
    if (!length || head.size() - at - 2 < *length) return std::nullopt;
    if (!gzipSubfieldsFill(head.subspan(at + 2, *length))) return std::nullopt;
    at += 2 + *length;
  }
  for (const std::uint8_t stringFlag : {kGzipName, kGzipComment}) {
    if (!(flags & stringFlag)) continue;
    const auto past = pastNul(head, at);
    if (!past) return std::nullopt;
    at = *past;
  }
  if (flags & kGzipHeaderCrc) {
    const auto crc = le16At(head, at);
    if (!crc || *crc != (crc32Of(head.first(at)) & 0xFFFF)) return std::nullopt;
    at += 2;
  }
  return at;
}

// The bits of a deflate stream, lowest first; nothing once they run out.
class DeflateBits {
 public:
  explicit DeflateBits(Bytes bytes) : bytes_(bytes) {}
  std::optional<unsigned> take(unsigned count) {
    if (bytes_.size() * 8 - bit_ < count) return std::nullopt;
    unsigned value = 0;
    for (unsigned i = 0; i < count; ++i, ++bit_)
      value |= ((bytes_[bit_ / 8] >> (bit_ % 8)) & 1U) << i;
    return value;
  }

 private:
  Bytes bytes_;
  std::size_t bit_ = 0;
};

// Whether the first deflate block's header is whole and valid: a defined
// type; a stored block's length and its complement agreeing; a dynamic
// block's counts in range and its code lengths' code complete, as an
// inflater demands.
bool deflateStartValid(Bytes deflate) {
  DeflateBits bits(deflate);
  const auto header = bits.take(3);
  if (!header) return false;
  const unsigned type = *header >> 1;
  constexpr unsigned kStored = 0;
  constexpr unsigned kDynamic = 2;
  if (type == kStored) {
    const auto length = le16At(deflate, 1);
    const auto complement = le16At(deflate, 3);
    return length && complement && (*length ^ *complement) == 0xFFFF;
  }
  if (type != kDynamic) return type == 1;
  const auto literals = bits.take(5);
  const auto distances = bits.take(5);
  const auto lengthCodes = bits.take(4);
  if (!literals || !distances || !lengthCodes || *literals > 29 || *distances > 29) return false;
  // Each code length (0 to 7) of the code lengths' code: the lengths used
  // fill the code space of 2^7 exactly.
  unsigned filled = 0;
  for (unsigned i = 0; i < *lengthCodes + 4; ++i) {
    const auto length = bits.take(3);
    if (!length) return false;
    if (*length != 0) filled += 128U >> *length;
  }
  return filled == 128;
}

// ---- LZMA, as .lzma and lzip carry it

constexpr unsigned kLzmaMostProperties = 224;  // (pb 4 * 5 + lp 4) * 9 + lc 8
constexpr std::uint32_t kLzmaLeastDictionary = 4096;

bool lzmaPropertiesValid(std::uint8_t properties) {
  if (properties > kLzmaMostProperties) return false;
  const unsigned lc = properties % 9;
  const unsigned lp = (properties / 9) % 5;
  return lc + lp <= 4;
}

// 2^n or 2^n + 2^(n-1): what the encoders write, and what a strict reader
// of .lzma accepts.
bool lzmaDictionaryValid(std::uint32_t size) {
  if (size == 0xFFFFFFFF) return true;
  if (size < kLzmaLeastDictionary) return false;
  const std::uint32_t top = std::uint32_t{1} << (31 - std::countl_zero(size));
  return size == top || size == top + top / 2;
}

// ---- lzop

constexpr std::string_view kLzopMagic{"\x89LZO\x00\r\n\x1A\n", 9};
constexpr std::uint32_t kLzopExtraField = 0x40;
constexpr std::uint32_t kLzopFilter = 0x800;
constexpr std::uint32_t kLzopCrc32 = 0x1000;
constexpr std::uint32_t kLzopReservedFlags = 0x000FC000;
constexpr std::uint64_t kLzopLeastVersion = 0x0900;
constexpr std::uint64_t kLzopVersionWithLevel = 0x0940;

std::uint32_t adler32Of(Bytes bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t low = 1;
  std::uint32_t high = 0;
  for (const std::uint8_t byte : bytes) {
    low = (low + byte) % kModulus;
    high = (high + low) % kModulus;
  }
  return (high << 16) | low;
}

bool lzopChecksumHolds(Bytes covered, std::uint32_t flags, std::optional<std::uint64_t> stored) {
  if (!stored) return false;
  return *stored == ((flags & kLzopCrc32) ? crc32Of(covered) : adler32Of(covered));
}

// ---- LZ4 and Zstandard frames

constexpr std::uint32_t kSkippableMagicMask = 0xFFFFFFF0;
constexpr std::uint32_t kSkippableMagic = 0x184D2A50;
constexpr std::size_t kMostSkippableFrames = 4;

// The offset of the first frame that is not a skippable frame, after at
// most kMostSkippableFrames of them, each within the file; nothing where
// the file ends first or more follow.
std::optional<std::uint64_t> firstFrameAt(FileBytes& bytes) {
  std::uint64_t at = 0;
  for (std::size_t skipped = 0; skipped <= kMostSkippableFrames; ++skipped) {
    const Bytes head = bytes.at(at, 8);
    const auto magic = le32At(head, 0);
    if (!magic) return std::nullopt;
    if ((*magic & kSkippableMagicMask) != kSkippableMagic) return at;
    const auto size = le32At(head, 4);
    if (!size || bytes.size() - at - 8 < *size) return std::nullopt;
    at += 8 + *size;
  }
  return std::nullopt;
}

// xxHash32 with seed 0 of fewer than 16 bytes (an LZ4 frame descriptor is
// at most 14): the short form of the hash, which skips the four lanes.
std::uint32_t xxh32OfShort(Bytes bytes) {
  constexpr std::uint32_t kPrime1 = 2654435761U;
  constexpr std::uint32_t kPrime2 = 2246822519U;
  constexpr std::uint32_t kPrime3 = 3266489917U;
  constexpr std::uint32_t kPrime4 = 668265263U;
  constexpr std::uint32_t kPrime5 = 374761393U;
  std::uint32_t hash = kPrime5 + static_cast<std::uint32_t>(bytes.size());
  std::size_t at = 0;
  for (; at + 4 <= bytes.size(); at += 4) {
    hash += *le32At(bytes, at) * kPrime3;
    hash = std::rotl(hash, 17) * kPrime4;
  }
  for (; at < bytes.size(); ++at) {
    hash += bytes[at] * kPrime5;
    hash = std::rotl(hash, 11) * kPrime1;
  }
  hash ^= hash >> 15;
  hash *= kPrime2;
  hash ^= hash >> 13;
  hash *= kPrime3;
  hash ^= hash >> 16;
  return hash;
}

constexpr std::uint32_t kLz4FrameMagic = 0x184D2204;
constexpr std::uint32_t kZstdFrameMagic = 0xFD2FB528;
constexpr std::uint32_t kZstdMostBlock = 128 * 1024;
constexpr unsigned kZstdMostWindowExponent = 21;  // a window of at most 2 GiB

// The Zstandard frame's window size, from its descriptor or (in a single
// segment) its content size.
std::uint64_t zstdWindowSize(std::uint8_t descriptor) {
  const unsigned log = 10 + (descriptor >> 3);
  const std::uint64_t base = std::uint64_t{1} << log;
  return base + base / 8 * (descriptor & 7);
}

// ---- compress

// The codes checked at the start of a .Z stream: all 9 bits wide (the
// table cannot reach 512 entries before), 72 bytes of them.
constexpr std::size_t kCompressCodesChecked = 64;

// Whether the first codes (as many whole ones as codes holds, at least
// one) are each defined: the first a literal, every later one an entry
// the table holds or the one it is about to add. A clear code (block mode)
// ends the check, as the codes after it start a new group.
bool compressCodesDefined(Bytes codes, unsigned firstFree, bool blockMode) {
  constexpr unsigned kClear = 256;
  const std::size_t count = std::min(codes.size() * 8 / 9, kCompressCodesChecked);
  unsigned free = firstFree;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bit = i * 9;
    const unsigned pair =
        codes[bit / 8] | (bit / 8 + 1 < codes.size() ? codes[bit / 8 + 1] << 8 : 0);
    const unsigned code = (pair >> (bit % 8)) & 0x1FF;
    if (i == 0) {
      if (code >= 256) return false;
      continue;
    }
    if (blockMode && code == kClear) return true;
    if (code > free) return false;
    ++free;
  }
  return count > 0;
}

constexpr std::size_t kZstdMostLiteralsHeader = 5;

// Whether a compressed block's literals section header (its first bytes,
// as many as the block holds up to 5) is whole, the literals it
// regenerates at most a block's most, and the bytes they take within the
// block.
bool zstdLiteralsFit(Bytes literals, std::uint64_t blockSize) {
  if (literals.empty()) return false;
  const unsigned type = literals[0] & 3;
  const unsigned sizeFormat = (literals[0] >> 2) & 3;
  constexpr unsigned kRleLiterals = 1;
  std::size_t headerSize = 0;
  std::uint64_t regenerated = 0;
  std::uint64_t taken = 0;
  if (type <= kRleLiterals) {  // raw or run-length: one size
    headerSize = (sizeFormat & 1) == 0 ? 1 : sizeFormat == 1 ? 2 : 3;
    const auto value = littleEndianAt(literals, 0, headerSize);
    if (!value) return false;
    regenerated = *value >> (headerSize == 1 ? 3 : 4);
    taken = type == kRleLiterals ? 1 : regenerated;
  } else {  // Huffman coded: the regenerated and the compressed size
    headerSize = sizeFormat <= 1 ? 3 : sizeFormat + 2;
    const unsigned sizeBits = sizeFormat <= 1 ? 10 : sizeFormat == 2 ? 14 : 18;
    const auto value = littleEndianAt(literals, 0, headerSize);
    if (!value) return false;
    const std::uint64_t mask = (std::uint64_t{1} << sizeBits) - 1;
    regenerated = (*value >> 4) & mask;
    taken = (*value >> (4 + sizeBits)) & mask;
  }
  return regenerated <= kZstdMostBlock && headerSize + taken <= blockSize;
}

}  // namespace

bool isGzipFile(FileBytes& bytes) {
  // The magic first, from the bytes at hand: the window is read only for
  // a file that starts as gzip.
  if (!startsWith(bytes.at(0, 3), "\x1F\x8B\x08")) return false;
  const Bytes head = bytes.at(0, kLongHeaderWindow);
  const auto end = gzipHeaderEnd(head);
  if (!end || *end >= head.size()) return false;
  return deflateStartValid(head.subspan(*end)) && bytes.size() - *end >= 2 + kGzipTrailerSize;
}

bool isBzip2File(FileBytes& bytes) {
  const Bytes head = bytes.at(0, 18);
  if (head.size() < 14 || !startsWith(head, "BZh") || head[3] < '1' || head[3] > '9') {
    return false;
  }
  const Bytes mark = head.subspan(4, 6);
  if (startsWith(mark, "\x17\x72\x45\x38\x50\x90")) {
    return *bigEndianAt(head, 10, 4) == 0;
  }
  if (!startsWith(mark, "\x31\x41\x59\x26\x53\x59") || head.size() < 18) return false;
  // After the block's CRC: one bit (randomised), then the 24-bit original
  // pointer, which lies within the block.
  const std::uint32_t pointer = static_cast<std::uint32_t>((head[14] & 0x7F) << 17) |
                                static_cast<std::uint32_t>(head[15] << 9) |
                                static_cast<std::uint32_t>(head[16] << 1) |
                                static_cast<std::uint32_t>(head[17] >> 7);
  return pointer <= 10 + 100000U * static_cast<std::uint32_t>(head[3] - '0');
}

bool isXzFile(FileBytes& bytes) {
  constexpr std::size_t kStreamHeaderSize = 12;
  constexpr std::size_t kStreamFooterSize = 12;
  const Bytes head = bytes.at(0, kStreamHeaderSize + 1024);
  if (head.size() <= kStreamHeaderSize ||
      !startsWith(head, {"\xFD"
                         "7zXZ\x00",
                         6}) ||
      head[6] != 0 || (head[7] & 0xF0) != 0 || *le32At(head, 8) != crc32Of(head.subspan(6, 2))) {
    return false;
  }
  const std::uint8_t blockHeaderSize = head[kStreamHeaderSize];
  if (blockHeaderSize == 0) {  // the index's indicator: a stream of no blocks
    return bytes.size() >= kStreamHeaderSize + 8 + kStreamFooterSize;
  }
  const std::size_t size = (std::size_t{blockHeaderSize} + 1) * 4;
  if (head.size() - kStreamHeaderSize < size) return false;
  const Bytes block = head.subspan(kStreamHeaderSize, size);
  return *le32At(block, size - 4) == crc32Of(block.first(size - 4));
}

bool isLzmaFile(FileBytes& bytes) {
  constexpr std::size_t kHeaderSize = 13;
  constexpr std::size_t kLeastCoderBytes = 5;
  const Bytes head = bytes.at(0, kHeaderSize + 1);
  if (head.size() <= kHeaderSize || bytes.size() < kHeaderSize + kLeastCoderBytes) return false;
  constexpr std::uint64_t kMostKnownSize = std::uint64_t{1} << 38;
  const std::uint64_t size = *le64At(head, 5);
  return lzmaPropertiesValid(head[0]) &&
         lzmaDictionaryValid(static_cast<std::uint32_t>(*le32At(head, 1))) &&
         (size == ~std::uint64_t{0} || size < kMostKnownSize) && head[kHeaderSize] == 0;
}

bool isLzipFile(FileBytes& bytes) {
  constexpr std::size_t kHeaderSize = 6;
  constexpr std::size_t kLeastMemberSize = kHeaderSize + 10 + 20;
  const Bytes head = bytes.at(0, kHeaderSize + 1);
  if (head.size() <= kHeaderSize || !startsWith(head, "LZIP") || head[4] != 1 ||
      bytes.size() < kLeastMemberSize) {
    return false;
  }
  const unsigned log = head[5] & 0x1F;
  const unsigned fraction = head[5] >> 5;
  constexpr unsigned kLeastLog = 12;
  constexpr unsigned kMostLog = 29;
  return log >= kLeastLog && log <= kMostLog && (log > kLeastLog || fraction == 0) &&
         head[kHeaderSize] == 0;
}

bool isLzopFile(FileBytes& bytes) {
  if (!startsWith(bytes.at(0, kLzopMagic.size()), kLzopMagic)) return false;
  const Bytes head = bytes.at(0, kLongHeaderWindow);
  std::size_t at = kLzopMagic.size();
  const std::size_t covered = at;
  const auto version = bigEndianAt(head, at, 2);
  if (!version || *version < kLzopLeastVersion) return false;
  at += 4;  // the version and the library's version
  const bool withLevel = *version >= kLzopVersionWithLevel;
  if (withLevel) {
    const auto needed = bigEndianAt(head, at, 2);
    if (!needed || *needed < kLzopLeastVersion) return false;
    at += 2;
  }
  if (at >= head.size() || head[at] < 1 || head[at] > 3) return false;
  at += withLevel ? 2 : 1;  // the method, and the level
  const auto flags = bigEndianAt(head, at, 4);
  if (!flags || (*flags & kLzopReservedFlags) != 0) return false;
  at += 4;
  if (*flags & kLzopFilter) at += 4;
  at += withLevel ? 12 : 8;  // the mode, the time's low and high halves
  if (at >= head.size()) return false;
  at += 1 + head[at];  // the name
  const auto flags32 = static_cast<std::uint32_t>(*flags);
  if (at > head.size() ||
      !lzopChecksumHolds(head.subspan(covered, at - covered), flags32, bigEndianAt(head, at, 4))) {
    return false;
  }
  at += 4;
  if (flags32 & kLzopExtraField) {
    const auto length = bigEndianAt(head, at, 4);
    if (!length || head.size() - at - 4 < *length) return false;
    const std::size_t extraEnd = at + 4 + static_cast<std::size_t>(*length);
    if (!lzopChecksumHolds(head.subspan(at, extraEnd - at), flags32,
                           bigEndianAt(head, extraEnd, 4))) {
      return false;
    }
    at = extraEnd + 4;
  }
  return at < head.size();
}

bool isLz4File(FileBytes& bytes) {
  const auto frame = firstFrameAt(bytes);
  if (!frame) return false;
  constexpr std::size_t kMostHeader = 4 + 2 + 8 + 4 + 1 + 4;
  const Bytes head = bytes.at(*frame, kMostHeader);
  if (head.size() < 7 || *le32At(head, 0) != kLz4FrameMagic) return false;
  const std::uint8_t flags = head[4];
  const std::uint8_t blockDescriptor = head[5];
  constexpr std::uint8_t kContentSize = 0x08;
  constexpr std::uint8_t kDictionaryId = 0x01;
  if ((flags >> 6) != 1 || (flags & 0x02) != 0 || (blockDescriptor & 0x8F) != 0) return false;
  const unsigned sizeCode = blockDescriptor >> 4;
  if (sizeCode < 4) return false;
  const std::size_t descriptorSize =
      2 + ((flags & kContentSize) ? 8 : 0) + ((flags & kDictionaryId) ? 4 : 0);
  if (head.size() < 4 + descriptorSize + 1 + 4) return false;
  const auto checksum =
      static_cast<std::uint8_t>(xxh32OfShort(head.subspan(4, descriptorSize)) >> 8);
  if (head[4 + descriptorSize] != checksum) return false;
  // The first block's size (its top bit says stored), or 0 for the end.
  const std::uint32_t blockSize = *le32At(head, 4 + descriptorSize + 1) & 0x7FFFFFFF;
  return blockSize <= (std::uint32_t{1} << (8 + 2 * sizeCode));
}

bool isZstdFile(FileBytes& bytes) {
  const auto frame = firstFrameAt(bytes);
  if (!frame) return false;
  constexpr std::size_t kMostHeader = 4 + 1 + 1 + 4 + 8 + 3 + kZstdMostLiteralsHeader;
  const Bytes head = bytes.at(*frame, kMostHeader);
  if (head.size() < 5 || *le32At(head, 0) != kZstdFrameMagic) return false;
  const std::uint8_t descriptor = head[4];
  // The reserved bit, and the unused bit, which every encoder writes 0.
  constexpr std::uint8_t kReservedAndUnused = 0x18;
  if (descriptor & kReservedAndUnused) return false;
  const bool singleSegment = (descriptor & 0x20) != 0;
  const unsigned contentSizeFlag = descriptor >> 6;
  constexpr std::array<std::size_t, 4> kDictionaryIdSizes{0, 1, 2, 4};
  const std::size_t dictionaryIdSize = kDictionaryIdSizes[descriptor & 3];
  const std::size_t contentSizeSize =
      contentSizeFlag == 0 ? (singleSegment ? 1 : 0) : std::size_t{1} << contentSizeFlag;
  std::size_t at = 5;
  std::uint64_t window = 0;
  if (!singleSegment) {
    if (at >= head.size() || (head[at] >> 3) > kZstdMostWindowExponent) return false;
    window = zstdWindowSize(head[at]);
    ++at;
  }
  at += dictionaryIdSize;
  if (contentSizeSize > 0) {
    const auto contentSize = littleEndianAt(head, at, contentSizeSize);
    if (!contentSize) return false;
    if (singleSegment) window = *contentSize + (contentSizeSize == 2 ? 256 : 0);
    at += contentSizeSize;
  }
  const auto blockHeader = littleEndianAt(head, at, 3);
  if (!blockHeader) return false;
  const unsigned type = (*blockHeader >> 1) & 3;
  const std::uint64_t size = *blockHeader >> 3;
  constexpr unsigned kRleBlock = 1;
  constexpr unsigned kReservedBlock = 3;
  if (type == kReservedBlock || size > std::min<std::uint64_t>(window, kZstdMostBlock)) {
    return false;
  }
  const std::uint64_t blockStart = *frame + at + 3;
  if (bytes.size() - blockStart < (type == kRleBlock ? 1 : size)) return false;
  constexpr unsigned kCompressedBlock = 2;
  return type != kCompressedBlock || zstdLiteralsFit(head.subspan(at + 3), size);
}

bool isCompressFile(FileBytes& bytes) {
  constexpr std::size_t kHeaderSize = 3;
  const Bytes head = bytes.at(0, kHeaderSize + kCompressCodesChecked * 9 / 8);
  if (head.size() < kHeaderSize + 2 || head[0] != 0x1F || head[1] != 0x9D) return false;
  const unsigned mostBits = head[2] & 0x1F;
  if (mostBits < 9 || mostBits > 16 || (head[2] & 0x60) != 0) return false;
  const bool blockMode = (head[2] & 0x80) != 0;
  return compressCodesDefined(head.subspan(kHeaderSize), blockMode ? 257 : 256, blockMode);
}

bool isSzddFile(FileBytes& bytes) {
  constexpr std::size_t kHeaderSize = 14;
  const Bytes head = bytes.at(0, kHeaderSize + 1);
  if (head.size() < kHeaderSize || !startsWith(head, "SZDD\x88\xF0\x27\x33") || head[8] != 'A') {
    return false;
  }
  const std::uint8_t missing = head[9];
  if (missing != 0 && (missing < 0x20 || missing > 0x7E)) return false;
  // The packed bytes agree with the unpacked length: at most all literals
  // (nine bytes for every eight, one flag byte among them), at least all
  // longest matches (18 bytes for 17/8 bytes), allowing 128 bytes of
  // padding after (as XMODEM leaves).
  const std::uint64_t unpacked = *le32At(head, 10);
  const std::uint64_t packed = bytes.size() - kHeaderSize;
  constexpr std::uint64_t kPadding = 128;
  return unpacked * 17 <= (packed + 1) * 144 &&
         packed <= unpacked + (unpacked + 7) / 8 + kPadding && (unpacked == 0 || packed > 0);
}

bool isRzipFile(FileBytes& bytes) {
  constexpr std::size_t kHeaderSize = 24;
  const Bytes head = bytes.at(0, kHeaderSize + 1);
  if (head.size() < kHeaderSize || !startsWith(head, "RZIP") || head[4] < 1 || head[4] > 2 ||
      !std::all_of(head.begin() + 10, head.begin() + kHeaderSize,
                   [](std::uint8_t byte) { return byte == 0; })) {
    return false;
  }
  constexpr std::uint8_t kStored = 3;
  constexpr std::uint8_t kBzip2 = 4;
  return head.size() == kHeaderSize || head[kHeaderSize] == kStored || head[kHeaderSize] == kBzip2;
}

bool isLrzipFile(FileBytes& bytes) {
  constexpr std::size_t kHeaderSize = 24;
  const Bytes head = bytes.at(0, kHeaderSize + 2);
  if (head.size() < kHeaderSize + 2 || !startsWith(head, "LRZI") || head[4] != 0 ||
      (head[5] != 5 && head[5] != 6)) {
    return false;
  }
  const bool noLzma = std::all_of(head.begin() + 16, head.begin() + 21,
                                  [](std::uint8_t byte) { return byte == 0; });
  if (!noLzma && !lzmaPropertiesValid(head[16])) return false;
  const bool version6 = head[5] == 6;
  if (head[21] > 1 || (version6 ? head[22] > 1 : head[22] != 0) || head[23] != 0) return false;
  const std::uint8_t offsetWidth = head[kHeaderSize];
  return offsetWidth >= 1 && offsetWidth <= 8 && (!version6 || head[kHeaderSize + 1] <= 1);
}

bool isDactFile(FileBytes& bytes) {
  // The magic, the version (3 bytes), the file size (8), the block count
  // and the block size (4 each), a byte not checked, the extended header's
  // size (4).
  constexpr std::size_t kHeaderSize = 28;
  constexpr std::size_t kMostExtended = 0xFFFF;
  if (!startsWith(bytes.at(0, 4), "DCT\xC3")) return false;
  const Bytes head = bytes.at(0, kHeaderSize + kMostExtended);
  if (head.size() < kHeaderSize || !startsWith(head, "DCT\xC3") || head[4] != 0) return false;
  const std::uint64_t fileSize = *bigEndianAt(head, 7, 8);
  const std::uint64_t blocks = *bigEndianAt(head, 15, 4);
  const std::uint64_t blockSize = *bigEndianAt(head, 19, 4);
  const std::uint64_t extendedSize = *bigEndianAt(head, 24, 4);
  if (blockSize == 0 || blocks != fileSize / blockSize + (fileSize % blockSize != 0)) {
    return false;
  }
  if (extendedSize > head.size() - kHeaderSize) return false;
  const Bytes extended = head.subspan(kHeaderSize, static_cast<std::size_t>(extendedSize));
  std::size_t at = 0;
  while (at < extended.size()) {
    const auto length = bigEndianAt(extended, at + 1, 2);
    if (!length || extended.size() - at - 3 < *length) return false;
    at += 3 + static_cast<std::size_t>(*length);
  }
  return head.size() > kHeaderSize + extendedSize || blocks == 0;
}

}  // namespace vorka
