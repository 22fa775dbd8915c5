#pragma once
// The test of one member: its packed bytes decoded by its method and the
// result checked against what its header declares (the size, the CRC-32
// or CRC-16), as each format's own archiver tests it. Nothing decoded is
// kept beyond the method's window. Pure: the bytes come through FileBytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/archive_kind.h"
#include "formats/file_bytes.h"
#include "formats/member_walk.h"
#include "formats/packed_input.h"
#include "formats/unpacked_output.h"

namespace vorka {

// A member's answer, and an archive's: the worst of its members' in this
// order, damaged first.
enum class TestAnswer : std::uint8_t {
  Intact,       // decoded to its declared size and CRC
  Damaged,      // not: the data, the size or the CRC is wrong
  Encrypted,    // encrypted: it cannot be tested without the password
  Unsupported,  // a method not decoded here, or data in another part
};

// The answer's word in the records: "intact", "damaged", "encrypted",
// "unsupported".
std::string_view testWord(TestAnswer answer);

struct MemberTest {
  TestAnswer answer = TestAnswer::Intact;
  // Damaged: what is wrong, a phrase ("CRC 1a2b3c4d, expected 5e6f7a8b",
  // "bad Huffman code", "data end before the size"). Unsupported: what
  // is not decoded ("method pm2", "in another part"). Empty otherwise.
  std::string what;
};

// How a decoder ended: with no fault when the packed bytes decoded as the
// method says (to its own end, or to out's refusal of bytes past the
// declared size); else a fixed phrase of what is wrong with them ("bad
// Huffman table"), or, with undecodable, of what this build cannot decode
// in a member that may well be sound ("dictionary over 64 MiB").
struct DecodeEnd {
  std::string_view fault{};
  bool undecodable = false;
};

// A decoder: decodes the packed bytes of member from in to out, by the
// method it was chosen for. The size and CRC are checked after it by
// testMember, not by the decoder.
using MemberDecoder = DecodeEnd (*)(PackedInput& in, UnpackedOutput& out, const Member& member);

// The decoder for member of an archive of family, or null where none is
// built.
MemberDecoder decoderFor(Family family, const Member& member);

// The most bytes that the members of one file may declare, in all, for
// the test to decode them: each member's work is bounded by its declared
// size (bytes past it are damage), so this bounds the work a small file
// can ask for, such as one of 65,535 entries that all point at one member
// declaring 4 GiB. A member past it is not decoded: it is Unsupported.
inline constexpr std::uint64_t kMostTestedBytes = std::uint64_t{64} << 30;

// Tests member of an archive of kind, reading its packed bytes from bytes.
// Directories and labels are intact; encrypted members are Encrypted; a
// member with no decoder is Unsupported. A refused read is raised, as
// every read of FileBytes raises it.
MemberTest testMember(ArchiveKind kind, const Member& member, FileBytes& bytes);

// A member that is not intact, for the archive's record to name: its
// index, its name as stored and how to read it, and what its test found.
struct MemberFault {
  std::uint64_t index = 0;
  std::string name;
  NameCoding coding = NameCoding::Bytes;
  std::string what;
};

// The test of a whole archive, its members' tests added as they come: its
// answer is the worst of theirs (TestAnswer's order), a walk that broke
// off makes it damaged, and the first member damaged and the first that
// could not be tested are kept for its record.
class ArchiveTest {
 public:
  void add(const Member& member, const MemberTest& test);
  // The walk is over: its damage, if any, is the archive's.
  void walked(const MemberWalk& walk);
  // The walk is over, cut short where the bytes that could be read ended
  // (a stream read only so far), what: the rest is untested, not damaged.
  void cutShort(std::string what);

  TestAnswer answer() const { return answer_; }
  // The first member found damaged, if any.
  const std::optional<MemberFault>& damaged() const { return damaged_; }
  // The first member found encrypted or unsupported, if any.
  const std::optional<MemberFault>& untested() const { return untested_; }
  // The walk's own damage ("member 3: header CRC"), empty when it ended
  // as the format says.
  const std::string& walkDamage() const { return walkDamage_; }
  // Where the walk was cut short, when it was ("member 3: past the first
  // 73728 bytes of a stream"): empty otherwise.
  const std::string& cutWhere() const { return cutWhere_; }

 private:
  void worsen(TestAnswer answer);

  TestAnswer answer_ = TestAnswer::Intact;
  std::optional<MemberFault> damaged_;
  std::optional<MemberFault> untested_;
  std::string walkDamage_;
  std::string cutWhere_;
};

}  // namespace vorka
