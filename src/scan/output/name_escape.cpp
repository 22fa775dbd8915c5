#include "scan/output/name_escape.h"

#include "text/printable.h"

namespace vorka {
namespace {

void appendOctal(std::string& into, char raw) {
  const auto byte = static_cast<unsigned char>(raw);
  const char escape[4] = {'\\', static_cast<char>('0' + (byte >> 6)),
                          static_cast<char>('0' + ((byte >> 3) & 7)),
                          static_cast<char>('0' + (byte & 7))};
  into.append(escape, sizeof escape);
}

// Whether byte is printable ASCII other than the backslash: written as it is.
bool isPlain(char byte) { return byte >= 0x20 && byte < 0x7F && byte != '\\'; }

}  // namespace

void appendEscapedName(std::string& into, std::string_view name) {
  std::size_t at = 0;
  while (at < name.size()) {
    // The common case first: a run of plain bytes, appended at once.
    std::size_t plainEnd = at;
    while (plainEnd < name.size() && isPlain(name[plainEnd]))
      ++plainEnd;
    into.append(name.data() + at, plainEnd - at);
    at = plainEnd;
    if (at == name.size()) break;
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte >= 0x80) {
      // A sequence of two to four bytes, kept whole when it is valid UTF-8
      // of a printable character; a control or format character, a
      // separator or a noncharacter has each of its bytes escaped.
      const Utf8Sequence sequence = utf8SequenceAt(name, at);
      const std::size_t taken = sequence.length == 0 ? 1 : sequence.length;
      if (sequence.length == 0 || !isPrintableSequence(sequence)) {
        for (std::size_t i = 0; i < taken; ++i)
          appendOctal(into, name[at + i]);
      } else {
        into.append(name.substr(at, taken));
      }
      at += taken;
      continue;
    }
    if (byte == '\\') {
      into += "\\\\";
    } else if (byte == '\t') {
      into += "\\t";
    } else if (byte == '\n') {
      into += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      appendOctal(into, name[at]);
    } else {
      into += name[at];
    }
    ++at;
  }
}

}  // namespace vorka
