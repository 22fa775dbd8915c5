#include "formats/lzh_members.h"

// The walk goes from header to header, each decoded and checked whole by
// decodeLzhHeader (the confirming check's decoder), up to the end mark (a
// zero byte where a header would start) or the file's end, which lha and
// lhasa accept as an end too. Each header lies past the one before it (a
// header takes at least 24 bytes), so a walk of a file of n bytes gives
// fewer than n / 24 members and ends. A member's name is its directory
// extended header's parts (0xFF between them read as '/') and its name,
// both within its header, which is at most 64 KiB plus the base header:
// one read gives them, into one buffer reused from member to member.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/lzh.h"

namespace vorka {
namespace {

// The method words: the method's five bytes less their dashes. -lhd- is
// a directory's, which has no data.
struct MethodWord {
  std::string_view stored;
  std::string_view word;
};
constexpr auto kMethodWords = std::to_array<MethodWord>({
    {"-lh0-", "lh0"},
    {"-lh1-", "lh1"},
    {"-lh2-", "lh2"},
    {"-lh3-", "lh3"},
    {"-lh4-", "lh4"},
    {"-lh5-", "lh5"},
    {"-lh6-", "lh6"},
    {"-lh7-", "lh7"},
    {"-lhd-", "lhd"},
    {"-lzs-", "lzs"},
    {"-lz4-", "lz4"},
    {"-lz5-", "lz5"},
    {"-pm0-", "pm0"},
    {"-pm1-", "pm1"},
    {"-pm2-", "pm2"},
});
constexpr std::string_view kDirectoryMethod = "-lhd-";

// The host words of the OS byte, as lhasa and lsar name the systems.
struct HostWord {
  std::uint8_t id;
  std::string_view word;
};
constexpr auto kHostWords = std::to_array<HostWord>({
    {'M', "dos"},
    {'U', "unix"},
    {'2', "os2"},
    {'w', "windows"},
    {'W', "windows"},
    {'m', "mac"},
    {'J', "java"},
    {'A', "amiga"},
    {'a', "atari"},
    {'C', "cpm"},
    {'F', "flex"},
    {'9', "os9"},
    {'K', "os9-68k"},
    {'3', "os386"},
    {'H', "human68k"},
    {'X', "xosk"},
    {'R', "runser"},
    {'T', "towns"},
});
constexpr std::uint8_t kDosHost = 'M';

// The damage of each fault of a header, after "member N: ".
struct FaultPhrase {
  LzhFault fault;
  std::string_view phrase;
};
constexpr auto kFaultPhrases = std::to_array<FaultPhrase>({
    {LzhFault::NoHeader, "no header"},
    {LzhFault::HeaderSize, "header size"},
    {LzhFault::HeaderCut, "header past the end of the file"},
    {LzhFault::Checksum, "header checksum"},
    {LzhFault::HeaderCrc, "header CRC"},
    {LzhFault::ExtendedHeaders, "extended headers"},
    {LzhFault::DataPastEnd, "data past the end of the file"},
});

constexpr std::uint8_t kEndMark = 0;
constexpr std::uint8_t kPathSeparator = 0xFF;

std::string_view methodWord(std::string_view stored) {
  for (const MethodWord& row : kMethodWords) {
    if (row.stored == stored) return row.word;
  }
  return {};
}

std::string_view hostWord(std::uint8_t id) {
  for (const HostWord& row : kHostWords) {
    if (row.id == id) return row.word;
  }
  return {};
}

std::string damageAt(std::uint64_t index, LzhFault fault) {
  std::string_view phrase;
  for (const FaultPhrase& row : kFaultPhrases) {
    if (row.fault == fault) phrase = row.phrase;
  }
  return "member " + std::to_string(index) + ": " + std::string(phrase);
}

// The member's name into name: the directory's parts, each followed by
// '/', then the name. Both lie within the header, so one read gives them.
void readName(FileBytes& bytes, const LzhHeader& header, std::string& name) {
  name.clear();
  const bool hasDirectory = header.directorySize != 0;
  const bool hasName = header.nameSize != 0;
  if (!hasDirectory && !hasName) return;
  const std::uint64_t from = hasDirectory && hasName
                                 ? std::min(header.directoryAt, header.nameAt)
                                 : (hasDirectory ? header.directoryAt : header.nameAt);
  const std::uint64_t to = std::max(hasDirectory ? header.directoryAt + header.directorySize : 0,
                                    hasName ? header.nameAt + header.nameSize : 0);
  const auto span = bytes.at(from, static_cast<std::size_t>(to - from));
  if (span.size() < to - from) return;  // the decoder read them: not reached
  if (hasDirectory) {
    const auto directory = span.subspan(header.directoryAt - from, header.directorySize);
    for (const std::uint8_t byte : directory) {
      name.push_back(static_cast<char>(byte == kPathSeparator ? '/' : byte));
    }
    if (name.back() != '/') name.push_back('/');
  }
  if (hasName) {
    const auto stored = span.subspan(header.nameAt - from, header.nameSize);
    name.append(stored.begin(), stored.end());
  }
}

}  // namespace

MemberWalk walkLzhMembers(FileBytes& bytes, std::uint64_t offset, MemberSink& sink) {
  MemberWalk walk;
  std::string name;
  std::uint64_t at = offset;
  while (at < bytes.size()) {
    const auto first = bytes.at(at, 1);
    if (first.empty() || first[0] == kEndMark) break;
    LzhFault fault{};
    const std::optional<LzhHeader> header = decodeLzhHeader(bytes, at, fault);
    if (!header) {
      walk.damage = damageAt(walk.members, fault);
      return walk;
    }
    readName(bytes, *header, name);
    const std::string_view method(header->method.data(), header->method.size());
    Member member;
    member.index = walk.members;
    member.name = {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()};
    // Level 0 stores no host where its header ends at the CRC: that is
    // DOS LHarc's header.
    member.coding = header->host == kDosHost || (header->level == 0 && header->host == 0)
                        ? NameCoding::CodePage437
                        : NameCoding::Bytes;
    member.size = header->originalSize;
    member.packed = header->packedSize;
    member.method = methodWord(method);
    member.crc = header->crc;
    member.crcDigits = 4;
    member.modified = header->level >= 2
                          ? fromUnixTime(header->dateTime)
                          : fromDosDateTime(static_cast<std::uint16_t>(header->dateTime >> 16),
                                            static_cast<std::uint16_t>(header->dateTime & 0xFFFFU));
    member.directory = method == kDirectoryMethod;
    member.dataAt = header->dataAt;
    member.host = hostWord(header->host);
    sink.member(member);
    ++walk.members;
    at = header->nextAt;
  }
  return walk;
}

}  // namespace vorka
