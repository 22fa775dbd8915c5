#include "rules/name_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "text/ascii_case.h"

namespace vorka {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// What a byte of a part is to the part rules.
enum ByteClass : std::uint8_t {
  kPlain = 0,
  kControl = 1,  // below 0x20
  kRefused = 2,  // one of " + , : ; < = > [ ] |
  kDot = 3,
  kWildcard = 4,  // * or ?: refused in the last part only
};

// The class of every byte, so that each byte of a name costs one look-up.
constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int byte = 0; byte < 0x20; ++byte)
    classes[static_cast<std::size_t>(byte)] = kControl;
  for (const char c : std::string_view("\"+,:;<=>[]|")) {
    classes[static_cast<unsigned char>(c)] = kRefused;
  }
  classes['.'] = kDot;
  classes['*'] = kWildcard;
  classes['?'] = kWildcard;
  return classes;
}();

// The rule of the part rules that part breaks, with the byte it refused
// (rule None when it breaks none); last says whether it is the name's last
// part. A refused byte is found first, then a leading dot, a second dot
// and a wildcard.
NameRefusal partRefusal(std::string_view part, bool last) {
  std::size_t dots = 0;
  unsigned char wildcard = 0;
  for (const char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    switch (kByteClasses[byte]) {
      case kControl:
        return {byte == 0 ? NameRule::NulByte : NameRule::ControlCharacter, byte, part};
      case kRefused:
        return {NameRule::RefusedCharacter, byte, part};
      case kDot:
        ++dots;
        break;
      case kWildcard:
        if (wildcard == 0) wildcard = byte;
        break;
      default:
        break;
    }
  }
  if (part == "." || part == "..") return {};
  if (!part.empty() && part.front() == '.') {
    return {last ? NameRule::HiddenFile : NameRule::HiddenDirectory, 0, part};
  }
  if (dots > 1) return {NameRule::TwoDots, 0, part};
  if (last && wildcard != 0) return {NameRule::Wildcard, wildcard, part};
  return {};
}

// Builds the path from its parts, walking from its end towards its start:
// a ".." is matched with the nearest part before it that survives, so the
// walk needs no memory of the parts. A ".." left unmatched at the start
// reached the top directory.
struct PathWalk {
  std::size_t unmatchedUps = 0;
  std::size_t length = 0;  // bytes of the surviving parts, each with its "/"
  std::size_t parts = 0;   // how many parts survive

  void take(std::string_view part) {
    if (part.empty() || part == ".") return;
    if (part == "..") {
      ++unmatchedUps;
    } else if (unmatchedUps > 0) {
      --unmatchedUps;
    } else {
      length += 1 + part.size();
      ++parts;
    }
  }
};

// Calls visit(part, last) for each part of path from the last to the first.
template <typename Visit>
void forEachPartBackwards(std::string_view path, Visit visit) {
  std::size_t end = path.size();
  bool last = true;
  for (;;) {
    std::size_t start = end;
    while (start > 0 && !isSeparator(path[start - 1]))
      --start;
    visit(path.substr(start, end - start), last);
    last = false;
    if (start == 0) return;
    end = start - 1;
  }
}

// The part of the refusal of a name whose .. parts reach above the top
// directory: name up to and including the first .. that finds no part
// before it to leave, depth parts (those of the current directory, for a
// relative name) before the name's own. The whole name when none of its
// own does (the current directory itself reached above the top).
std::string_view aboveTheTop(std::string_view name, std::size_t depth) {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end]))
      ++end;
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      if (depth == 0) return name.substr(0, end);
      --depth;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return name;
}

}  // namespace

DeviceName deviceNameOf(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kWords = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                             "LPT1", "LPT2", "LPT3", "PIPE"};
  DeviceName device;
  if (name.size() < 5 || name[4] != ':') return device;
  char word[4];
  std::transform(name.begin(), name.begin() + 4, word, asciiUpper);
  const std::string_view typed(word, 4);
  if (std::find(kWords.begin(), kWords.end(), typed) == kWords.end()) return device;
  device.settings = name.substr(5);
  if (typed == "PIPE") {
    device.word = DeviceWord::Pipe;
  } else if (typed == "COM1" || typed == "COM2") {
    device.word = DeviceWord::SerialPort;
    device.serialPort = typed[3] - '1';
  } else {
    device.word = DeviceWord::Other;
  }
  return device;
}

bool isRelativeName(std::string_view name) { return name.empty() || !isSeparator(name.front()); }

std::optional<NameRefusal> checkPathName(std::string_view currentDirectory, std::string_view name) {
  NameRefusal refusal;
  PathWalk walk;
  // From the last part to the first: the refusal kept is the leftmost.
  forEachPartBackwards(name, [&](std::string_view part, bool last) {
    if (const NameRefusal broken = partRefusal(part, last); broken.rule != NameRule::None) {
      refusal = broken;
    }
    walk.take(part);
  });
  const bool relative = isRelativeName(name);
  if (relative) {
    forEachPartBackwards(currentDirectory, [&](std::string_view part, bool) { walk.take(part); });
  }
  if (refusal.rule != NameRule::None) return refusal;
  if (walk.unmatchedUps > 0) {
    // Refused: the current directory is walked again, alone, for its depth.
    PathWalk directory;
    if (relative) {
      forEachPartBackwards(currentDirectory,
                           [&](std::string_view part, bool) { directory.take(part); });
    }
    const std::string_view part =
        directory.unmatchedUps > 0 ? name : aboveTheTop(name, directory.parts);
    return NameRefusal{NameRule::AboveTheTop, 0, part};
  }
  const std::size_t length = std::max<std::size_t>(walk.length, 1);  // the top is "/"
  if (length > kLongestPath) return NameRefusal{NameRule::PathTooLong, 0, name, length};
  return std::nullopt;
}

}  // namespace vorka
