#include "scan/output/progress_text.h"

#include <cstddef>

#include "scan/output/name_escape.h"
#include "text/cell_width.h"
#include "text/utf8_sequence.h"

namespace vorka {
namespace {

constexpr std::string_view kCut = "...";
constexpr std::string_view kBetween = ", ";

// Appends number with a comma between each group of three digits.
void appendGrouped(std::string& into, std::uint64_t number) {
  const std::string digits = std::to_string(number);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) into += ',';
    into += digits[i];
  }
}

// Appends a count below 100 as two digits.
void appendTwoDigits(std::string& into, std::uint64_t number) {
  into += static_cast<char>('0' + number / 10);
  into += static_cast<char>('0' + number % 10);
}

// Appends elapsed, in whole seconds, as M:SS or H:MM:SS.
void appendTime(std::string& into, std::chrono::milliseconds elapsed) {
  const auto seconds = static_cast<std::uint64_t>(elapsed.count() < 0 ? 0 : elapsed.count()) / 1000;
  const std::uint64_t hours = seconds / 3600, minutes = seconds / 60 % 60;
  if (hours > 0) {
    into += std::to_string(hours);
    into += ':';
    appendTwoDigits(into, minutes);
  } else {
    into += std::to_string(minutes);
  }
  into += ':';
  appendTwoDigits(into, seconds % 60);
}

// The longest time left shown, in seconds: 999 hours.
constexpr double kLongestTimeLeft = 999.0 * 3600;

// The figures of list after elapsed: ", 45%" and, when it can be told,
// ", 0:12 left" (empty when list has no size).
struct ListFigures {
  std::string share;
  std::string left;
};
ListFigures listFigures(std::chrono::milliseconds elapsed, ListProgress list) {
  ListFigures figures;
  if (list.size == 0) return figures;
  const std::uint64_t read = list.read < list.size ? list.read : list.size;
  // Whole percents, rounded down: 100% only once every byte is read.
  auto percent = static_cast<std::uint64_t>(static_cast<double>(read) * 100.0 /
                                            static_cast<double>(list.size));
  if (read < list.size && percent >= 100) percent = 99;
  figures.share = std::string(kBetween) + std::to_string(percent) + "%";
  if (read == 0 || read == list.size || elapsed.count() <= 0) return figures;
  const double left = static_cast<double>(elapsed.count()) / 1000.0 *
                      static_cast<double>(list.size - read) / static_cast<double>(read);
  if (left > kLongestTimeLeft) return figures;
  figures.left = kBetween;
  appendTime(figures.left, std::chrono::milliseconds(static_cast<std::int64_t>(left * 1000.0)));
  figures.left += " left";
  return figures;
}

// The character of escaped (printable ASCII and valid printable UTF-8
// only, as appendEscapedName writes it) at at: its length in bytes and
// its cells.
struct Character {
  std::size_t length;
  std::size_t cells;
};
Character characterAt(std::string_view escaped, std::size_t at) {
  if (static_cast<unsigned char>(escaped[at]) < 0x80) return {1, 1};
  const Utf8Sequence sequence = utf8SequenceAt(escaped, at);
  if (sequence.length == 0) return {1, 1};
  return {sequence.length, codePointWidth(sequence.codePoint)};
}

std::size_t cellsOf(std::string_view escaped) {
  std::size_t cells = 0;
  for (std::size_t at = 0; at < escaped.size();) {
    const Character character = characterAt(escaped, at);
    cells += character.cells;
    at += character.length;
  }
  return cells;
}

// The end of escaped that takes at most room cells, whole characters, not
// starting with one of no cells (a combining mark without its base).
std::string_view tailWithin(std::string_view escaped, std::size_t room) {
  std::size_t cells = cellsOf(escaped);
  std::size_t at = 0;
  while (at < escaped.size()) {
    const Character character = characterAt(escaped, at);
    if (cells <= room && character.cells > 0) break;
    cells -= character.cells;
    at += character.length;
  }
  return escaped.substr(at);
}

}  // namespace

std::string_view directoryOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? name.substr(0, 1) : name.substr(0, slash);
}

std::string progressLineText(std::uint64_t examined, std::chrono::milliseconds elapsed, int columns,
                             std::string_view directory, ListProgress list) {
  if (columns < 2) return {};
  const auto room = static_cast<std::size_t>(columns - 1);
  // Every byte of the figures is ASCII: one cell each. They are shown whole
  // or not at all, as the list's are: a count cut short would read as
  // another (1,234,567 as 1,234), and so would a rate or a time.
  std::string count;
  appendGrouped(count, examined);
  std::string line = count + (examined == 1 ? " file" : " files");
  if (line.size() > room) return count.size() <= room ? count : std::string();
  const auto milliseconds = static_cast<std::uint64_t>(elapsed.count() < 0 ? 0 : elapsed.count());
  std::string rate;
  appendGrouped(rate, milliseconds == 0 ? 0 : examined * 1000 / milliseconds);
  rate += "/s";
  std::string time;
  appendTime(time, elapsed);
  for (const std::string& figure : {rate, time}) {
    if (line.size() + kBetween.size() + figure.size() > room) return line;
    line += kBetween;
    line += figure;
  }
  // The list's figures whole or not at all: a time left cut short would
  // read as another figure.
  const ListFigures figures = listFigures(elapsed, list);
  if (line.size() + figures.share.size() <= room) {
    line += figures.share;
    if (line.size() + figures.left.size() <= room) line += figures.left;
  }
  if (directory.empty()) return line;
  if (line.size() + kBetween.size() > room) return line;
  const std::size_t left = room - line.size() - kBetween.size();
  std::string escaped;
  appendEscapedName(escaped, directory);
  line += kBetween;
  if (cellsOf(escaped) <= left) {
    line += escaped;
  } else if (left > kCut.size()) {
    line += kCut;
    line += tailWithin(escaped, left - kCut.size());
  } else {
    line.resize(line.size() - kBetween.size());
  }
  return line;
}

}  // namespace vorka
