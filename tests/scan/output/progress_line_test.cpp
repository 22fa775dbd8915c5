// The progress line: its text for each count, time, width and directory,
// and how its drawings, erasures and the run's own writes follow one
// another on the console, the timer's drawings made by hand at given
// times.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "scan/fake_scan_console.h"
#include "scan/output/progress_count.h"
#include "scan/output/progress_line.h"
#include "scan/output/progress_text.h"

namespace vorka {
namespace {

using std::chrono::milliseconds;

struct TextRow {
  const char* name;
  std::uint64_t examined;
  milliseconds elapsed;
  int columns;
  std::string directory;
  std::string line;
  ListProgress list = {};  // the list read: its bytes read and size
};

const TextRow kTextRows[] = {
    {"nothing yet", 0, milliseconds(0), 80, "", "0 files, 0/s, 0:00"},
    {"one file", 1, milliseconds(1500), 80, "a/b", "1 file, 0/s, 0:01, a/b"},
    {"thousands grouped, the rate over the whole run", 1234567, milliseconds(61'000), 80, "src",
     "1,234,567 files, 20,238/s, 1:01, src"},
    {"hours", 100, milliseconds(3'723'000), 80, "", "100 files, 0/s, 1:02:03"},
    {"control bytes and a lone byte escaped as in records", 5, milliseconds(2000), 80,
     "d\x1b[2J\te\xff", "5 files, 2/s, 0:02, d\\033[2J\\te\\377"},
    {"a right-to-left override escaped", 5, milliseconds(2000), 80,
     "\xe2\x80\xae"
     "cba",
     "5 files, 2/s, 0:02, \\342\\200\\256cba"},
    {"printable UTF-8 kept", 5, milliseconds(2000), 80, "caf\xc3\xa9",
     "5 files, 2/s, 0:02, caf\xc3\xa9"},
    // 18 cells before the directory; the line takes columns - 1 at most.
    {"a directory that just fits", 5, milliseconds(2000), 24, "abc", "5 files, 2/s, 0:02, abc"},
    {"one cell short: too little room for ... and a cell, left out", 5, milliseconds(2000), 23,
     "abc", "5 files, 2/s, 0:02"},
    {"a long directory loses its start", 5, milliseconds(2000), 30, "one/two/three/four/five",
     "5 files, 2/s, 0:02, ...r/five"},
    {"the cut counts the cells of the escapes", 5, milliseconds(2000), 30, "abcdefg/\x1b",
     "5 files, 2/s, 0:02, ...g/\\033"},
    {"wide characters take two cells, none cut in two", 5, milliseconds(2000), 29,
     "ab/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "5 files, 2/s, 0:02, ...\xe6\x9c\xac\xe8\xaa\x9e"},
    {"wide characters that fit", 5, milliseconds(2000), 30,
     "ab/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
     "5 files, 2/s, 0:02, ab/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
    {"a combining mark never starts the kept part", 5, milliseconds(2000), 25,
     "abcde\xcc\x81"
     "f",
     "5 files, 2/s, 0:02, ...f"},
    {"a combining mark takes no cell", 5, milliseconds(2000), 27,
     "abcde\xcc\x81"
     "f",
     "5 files, 2/s, 0:02, abcde\xcc\x81"
     "f"},
    {"narrower than the figures: cut at the end", 5, milliseconds(2000), 8, "abc", "5 files"},
    // Ten columns, nine cells: a figure that does not fit whole is left out.
    {"no separator left hanging", 5, milliseconds(2000), 10, "abc", "5 files"},
    {"no rate cut from its /s", 5, milliseconds(2000), 11, "abc", "5 files"},
    {"no time cut short", 5, milliseconds(2000), 17, "abc", "5 files, 2/s"},
    {"the count alone when the word does not fit", 1234, milliseconds(2000), 10, "abc", "1,234"},
    {"no count cut short: nothing", 12345678, milliseconds(2000), 10, "abc", ""},
    {"one column: nothing", 5, milliseconds(2000), 1, "abc", ""},
    // A list of known size: 2 s for a quarter of it leaves 6 s.
    {"a list's share read and the time left",
     5,
     milliseconds(2000),
     80,
     "d",
     "5 files, 2/s, 0:02, 25%, 0:06 left, d",
     {250, 1000}},
    {"the share rounds down, 100% only once all is read",
     5,
     milliseconds(2000),
     80,
     "",
     "5 files, 2/s, 0:02, 99%, 0:00 left",
     {9999, 10000}},
    {"all of it read: no time left",
     5,
     milliseconds(2000),
     80,
     "",
     "5 files, 2/s, 0:02, 100%",
     {1000, 1000}},
    {"a list grown past its size: 100%, no time left",
     5,
     milliseconds(2000),
     80,
     "",
     "5 files, 2/s, 0:02, 100%",
     {1500, 1000}},
    {"nothing of it read yet: no time left",
     0,
     milliseconds(2000),
     80,
     "",
     "0 files, 0/s, 0:02, 0%",
     {0, 1000}},
    {"hours left",
     5,
     milliseconds(2000),
     80,
     "",
     "5 files, 2/s, 0:02, 0%, 2:00:00 left",
     {1, 3601}},
    {"over 999 hours left: not shown",
     5,
     milliseconds(3'600'000),
     80,
     "",
     "5 files, 0/s, 1:00:00, 0%",
     {1, 1'000'000}},
    {"no size: no share", 5, milliseconds(2000), 80, "", "5 files, 2/s, 0:02", {100, 0}},
    // "5 files, 2/s, 0:02, 25%" takes 23 cells, with ", 0:06 left" 34.
    {"too narrow for the time left: left out whole",
     5,
     milliseconds(2000),
     34,
     "d",
     "5 files, 2/s, 0:02, 25%, d",
     {250, 1000}},
    {"too narrow for the share: left out whole",
     5,
     milliseconds(2000),
     23,
     "d",
     "5 files, 2/s, 0:02, d",
     {250, 1000}},
    {"the directory after the list's figures, cut to fit",
     5,
     milliseconds(2000),
     42,
     "one/two/three",
     "5 files, 2/s, 0:02, 25%, 0:06 left, ...ee",
     {250, 1000}},
};

TEST(ProgressLineText, EachRow) {
  for (const TextRow& row : kTextRows) {
    EXPECT_EQ(progressLineText(row.examined, row.elapsed, row.columns, row.directory, row.list),
              row.line)
        << row.name;
  }
}

TEST(ProgressLineText, DirectoryOfAName) {
  const struct {
    const char* name;
    const char* directory;
  } rows[] = {
      {"a/b/c.zip", "a/b"}, {"c.zip", ""}, {"/etc", "/"}, {"./x", "."}, {"a/", "a"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(directoryOf(row.name), row.directory) << row.name;
}

// What the run and the timer do to the display, in turn.
struct Step {
  enum What {
    Examined,   // the run examined the name text
    DrawAt,     // the timer draws at at milliseconds into the run
    Record,     // the run writes text to standard output
    Complaint,  // the run writes text to standard error
    Stop,       // the run stops the display
  } what;
  std::string text = {};
  int at = 0;
};

struct DisplayRow {
  const char* name;
  bool outputTerminal;
  std::optional<int> columns;  // what standard error's terminal reports
  std::vector<Step> steps;
  std::string screen;  // both streams, in the order written
};

const std::string kErase = "\r\033[K";
// The line of three names in a/b drawn at 1.5 s, as drawn.
const std::string kLine = "\r3 files, 2/s, 0:01, a/b\033[K";
const std::vector<Step> kThreeNames = {
    {Step::Examined, "a/b/1"}, {Step::Examined, "a/b/2"}, {Step::Examined, "a/b/3"}};

std::vector<Step> threeNamesThen(std::vector<Step> steps) {
  std::vector<Step> all = kThreeNames;
  all.insert(all.end(), steps.begin(), steps.end());
  return all;
}

const DisplayRow kDisplayRows[] = {
    {"quiet for the whole first second, then drawn",
     false,
     {},
     threeNamesThen({{Step::DrawAt, "", 1000}, {Step::DrawAt, "", 1500}}),
     kLine},
    {"the same line is not drawn over itself",
     false,
     {},
     threeNamesThen({{Step::DrawAt, "", 1400}, {Step::DrawAt, "", 1450}}),
     "\r3 files, 2/s, 0:01, a/b\033[K"},
    {"a complaint erases it first; it comes back at the next drawing",
     false,
     {},
     threeNamesThen(
         {{Step::DrawAt, "", 1500}, {Step::Complaint, "oops\n"}, {Step::DrawAt, "", 1500}}),
     kLine + kErase + "oops\n" + kLine},
    {"records on the same terminal erase it first",
     true,
     {},
     threeNamesThen({{Step::DrawAt, "", 1500},
                     {Step::Record, "r1\n"},
                     {Step::Record, "r2\n"},
                     {Step::DrawAt, "", 1500}}),
     kLine + kErase + "r1\nr2\n" + kLine},
    {"not drawn on the same terminal after a record that ended no line",
     true,
     {},
     threeNamesThen({{Step::Record, std::string("r1\0", 3)},
                     {Step::DrawAt, "", 1500},
                     {Step::Record, "r2\n"},
                     {Step::DrawAt, "", 1500}}),
     std::string("r1\0", 3) + "r2\n" + kLine},
    {"records to elsewhere pass by it",
     false,
     {},
     threeNamesThen({{Step::DrawAt, "", 1500}, {Step::Record, "r1\n"}}),
     kLine + "r1\n"},
    {"stop erases it",
     false,
     {},
     threeNamesThen({{Step::DrawAt, "", 1500}, {Step::Stop}}),
     kLine + kErase},
    {"after stop it is never drawn again, and writes pass by",
     true,
     {},
     threeNamesThen({{Step::DrawAt, "", 1500},
                     {Step::Stop},
                     {Step::DrawAt, "", 1600},
                     {Step::Record, "r1\n"},
                     {Step::Complaint, "oops\n"}}),
     kLine + kErase + "r1\noops\n"},
    {"stop with no line shown writes nothing", true, {}, threeNamesThen({{Step::Stop}}), ""},
    {"fitted to the columns the terminal reports",
     false,
     24,
     {{Step::Examined, "one/two/three/f"}, {Step::DrawAt, "", 1500}},
     "\r1 file, 0/s, 0:01, ...e\033[K"},
    {"the directory of the name the count ends at, however many since the drawing before",
     false,
     {},
     {{Step::Examined, "a/1"},
      {Step::DrawAt, "", 1500},
      {Step::Examined, "b/2"},
      {Step::Examined, "c/3"},
      {Step::DrawAt, "", 2000},
      {Step::Examined, "c/4"},
      {Step::Examined, "d"},
      {Step::DrawAt, "", 2500}},
     "\r1 file, 0/s, 0:01, a\033[K\r3 files, 1/s, 0:02, c\033[K\r5 files, 2/s, 0:02\033[K"},
    {"a name in the directory before it keeps it",
     false,
     {},
     {{Step::Examined, "a/1"},
      {Step::Examined, "b/2"},
      {Step::Examined, "b/3"},
      {Step::DrawAt, "", 1500}},
     "\r3 files, 2/s, 0:01, b\033[K"},
};

TEST(ProgressDisplay, EachRow) {
  using Clock = ProgressDisplay::Clock;
  for (const DisplayRow& row : kDisplayRows) {
    testing::FakeScanConsole console;
    console.outputTerminal = row.outputTerminal;
    console.errorTerminal = true;
    console.errorColumns = row.columns;
    ProgressCount count;
    const Clock::time_point start{};
    ProgressDisplay display(console, count, start);
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const Step& step = row.steps[i];
      switch (step.what) {
        case Step::Examined:
          count.examined(step.text);
          break;
        case Step::DrawAt:
          display.drawAt(start + milliseconds(step.at));
          break;
        case Step::Record:
          EXPECT_EQ(display.writeOutput(step.text.data(), step.text.size()), 0) << row.name;
          break;
        case Step::Complaint:
          display.writeError(step.text);
          break;
        case Step::Stop:
          display.stop();
          break;
      }
      // What a signal that ends the run would erase: the line, whenever it
      // is on standard error, and nothing else.
      const bool shown = console.errors.ends_with("\033[K") && !console.errors.ends_with(kErase);
      EXPECT_EQ(console.lineMarkedShown, shown) << row.name << ", after step " << i;
    }
    EXPECT_EQ(console.screen, row.screen) << row.name;
  }
}

TEST(ProgressDisplay, ATerminalThatReportsNoWidthIsTakenFor80Columns) {
  testing::FakeScanConsole console;
  console.errorTerminal = true;
  ProgressCount count;
  const ProgressDisplay::Clock::time_point start{};
  ProgressDisplay display(console, count, start);
  count.examined(std::string(200, 'd') + "/name");
  display.drawAt(start + milliseconds(1500));
  const std::string drawn = console.screen;
  ASSERT_TRUE(drawn.starts_with("\r1 file, 0/s, 0:01, ...ddd")) << drawn;
  // "\r", 79 cells, "\033[K".
  EXPECT_EQ(drawn.size(), 1 + 79 + 3) << drawn;
}

TEST(ProgressDisplay, SignalsEraseTheLineFromTheTimersStartUntilStop) {
  testing::FakeScanConsole console;
  console.errorTerminal = true;
  ProgressCount count;
  ProgressDisplay display(console, count, ProgressDisplay::Clock::now());
  EXPECT_FALSE(console.lineErase.has_value()) << "armed before the timer starts";
  ASSERT_TRUE(display.startTimer());
  EXPECT_EQ(console.lineErase, kErase);
  display.stop();
  EXPECT_FALSE(console.lineErase.has_value()) << "still armed after stop";
}

}  // namespace
}  // namespace vorka
