#include "examine/name_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace vorka {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// What a byte of a part is to the part rules.
enum ByteClass : std::uint8_t {
  kPlain = 0,
  kRefused = 1,   // below 0x20, or one of " + , : ; < = > [ ] |
  kDot = 2,
  kWildcard = 3,  // * or ?: refused in the last part only
};

// The class of every byte, so that each byte of a name costs one look-up.
constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int byte = 0; byte < 0x20; ++byte) classes[static_cast<std::size_t>(byte)] = kRefused;
  for (const char c : std::string_view("\"+,:;<=>[]|")) {
    classes[static_cast<unsigned char>(c)] = kRefused;
  }
  classes['.'] = kDot;
  classes['*'] = kWildcard;
  classes['?'] = kWildcard;
  return classes;
}();

// Whether a part of the typed name breaks one of the part rules; last says
// whether it is the name's last part.
bool partFails(std::string_view part, bool last) {
  std::size_t dots = 0;
  bool wildcard = false;
  for (const char c : part) {
    switch (kByteClasses[static_cast<unsigned char>(c)]) {
      case kRefused:
        return true;
      case kDot:
        ++dots;
        break;
      case kWildcard:
        wildcard = true;
        break;
      default:
        break;
    }
  }
  if (part == "." || part == "..") return false;
  if (!part.empty() && part.front() == '.') return true;
  if (dots > 1) return true;
  return last && wildcard;
}

// Builds the path from its parts, walking from its end towards its start:
// a ".." is matched with the nearest part before it that survives, so the
// walk needs no memory of the parts. A ".." left unmatched at the start
// reached the top directory.
struct PathWalk {
  std::size_t unmatchedUps = 0;
  std::size_t length = 0;  // bytes of the surviving parts, each with its "/"

  void take(std::string_view part) {
    if (part.empty() || part == ".") return;
    if (part == "..") {
      ++unmatchedUps;
    } else if (unmatchedUps > 0) {
      --unmatchedUps;
    } else {
      length += 1 + part.size();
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
    while (start > 0 && !isSeparator(path[start - 1])) --start;
    visit(path.substr(start, end - start), last);
    last = false;
    if (start == 0) return;
    end = start - 1;
  }
}

}  // namespace

DeviceName deviceNameOf(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kWords = {
      "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};
  DeviceName device;
  if (name.size() < 5 || name[4] != ':') return device;
  char word[4];
  std::transform(name.begin(), name.begin() + 4, word, upper);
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

std::optional<ErrorNumber> checkPathName(std::string_view currentDirectory,
                                         std::string_view name) {
  bool fails = false;
  PathWalk walk;
  forEachPartBackwards(name, [&](std::string_view part, bool last) {
    if (partFails(part, last)) fails = true;
    walk.take(part);
  });
  if (isRelativeName(name)) {
    forEachPartBackwards(currentDirectory, [&](std::string_view part, bool) { walk.take(part); });
  }
  if (fails || walk.unmatchedUps > 0) return ErrorNumber::BadFileName;
  const std::size_t length = std::max<std::size_t>(walk.length, 1);  // the top is "/"
  if (length > kLongestPath) return ErrorNumber::BadFileName;
  return std::nullopt;
}

}  // namespace vorka
