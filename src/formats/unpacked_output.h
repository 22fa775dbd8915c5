#pragma once
// What a decoder gives of one member: its bytes counted and checksummed as
// they come, and kept nowhere. The member's header declares its size:
// bytes past it are damage, and take() refuses them, so that a member that
// expands without end costs time, never memory.
#include <cstdint>
#include <span>

namespace vorka {

// The checksum a format keeps of a member's original bytes.
enum class MemberChecksum : std::uint8_t {
  Crc32,  // ZIP, ARJ
  Crc16,  // LZH, ARC
};

class UnpackedOutput {
 public:
  UnpackedOutput(std::uint64_t declared, MemberChecksum checksum)
      : declared_(declared), checksum_(checksum) {}

  // Takes the next decoded bytes. False once the bytes given pass the
  // declared size (those past it are not taken): the decoder stops there.
  bool take(std::span<const std::uint8_t> bytes);

  // Whether bytes past the declared size were given.
  bool over() const { return over_; }
  // The bytes taken, and their checksum.
  std::uint64_t count() const { return count_; }
  std::uint32_t checksum() const;
  // The bytes still to come by the declared size.
  std::uint64_t left() const { return declared_ - count_; }

 private:
  std::uint64_t declared_;
  MemberChecksum checksum_;
  std::uint64_t count_ = 0;
  std::uint32_t crc_ = 0;
  bool over_ = false;
};

}  // namespace vorka
