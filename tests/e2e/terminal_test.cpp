// The real binary on a pseudo-terminal, its output rendered by a terminal
// emulator and compared cell by cell: character and colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/process.h"
#include "e2e/terminal_screen.h"
#include "support/terminal_bytes.h"

namespace vorka::e2e {
namespace {

// The expected screen: each row's text and its colours (see
// TerminalScreen::colours), rows from the top.
struct Row {
  std::string text;
  std::string colours;
};

struct Screen {
  RunResult run;
  std::vector<Row> rows;
  bool cursorVisible;
  bool penIsDefault;
  int cursorRow;
  int cursorColumn;
};

Screen render(RunOptions options, int rows, int columns) {
  const RunResult run = runOnTerminal(options, rows, columns);
  TerminalScreen screen(rows, columns);
  screen.feed(run.output);
  Screen result{run,
                {},
                screen.cursorVisible(),
                screen.penIsDefault(),
                screen.cursorRow(),
                screen.cursorColumn()};
  for (int row = 0; row < rows; ++row)
    result.rows.push_back({screen.text(row), screen.colours(row)});
  return result;
}

// Renders a run on argument, from the top directory, at 80 x 25.
Screen renderArgument(const std::string& argument) {
  RunOptions options;
  options.arguments = {argument};
  options.directory = "/";
  return render(options, 25, 80);
}

void expectScreen(const Screen& screen, const std::vector<Row>& expected, const char* name) {
  for (std::size_t row = 0; row < screen.rows.size(); ++row) {
    const Row want = row < expected.size() ? expected[row] : Row{};
    EXPECT_EQ(screen.rows[row].text, want.text) << name << ", row " << row;
    EXPECT_EQ(screen.rows[row].colours, want.colours) << name << ", row " << row;
  }
  // The terminal is left as the program found it: cursor shown at the start
  // of the line after the last message, default attributes.
  EXPECT_TRUE(screen.cursorVisible) << name;
  EXPECT_TRUE(screen.penIsDefault) << name;
  EXPECT_EQ(screen.cursorRow, static_cast<int>(expected.size())) << name;
  EXPECT_EQ(screen.cursorColumn, 0) << name;
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

const std::string kBannerText =
    "VoRkA Version .96\u00DF"
    "eta .. Archive format checker .. Release Date: 05\u00B0"
    "02\u00B0"
    "1993";

TEST(Terminal, UsagePanelAt80Columns) {
  const Screen screen = render({}, 25, 80);
  EXPECT_EQ(screen.run.status, 0);
  expectScreen(screen,
               {
                   {"\u2502" + kBannerText + "\u2502", "1" + repeat('9', 75) + "1"},
                   {"\u2502Command Syntax Is:" + repeat(' ', 57) + "\u2502",
                    "9" + repeat('5', 18) + repeat('9', 58)},
                   {"\u2502VORKA <FileName>" + repeat(' ', 59) + "\u2502",
                    "B" + repeat('D', 18) + repeat('B', 58)},
               },
               "usage panel");
}

TEST(Terminal, UsagePanelOnANarrowTerminal) {
  // 40 columns: an item that does not fit in the rest of a line starts a
  // fresh one, and an item wider than the line wraps.
  const Screen screen = render({}, 25, 40);
  expectScreen(screen,
               {
                   {"\u2502", "1"},
                   {"VoRkA Version .96\u00DF"
                    "eta .. Archive format",
                    repeat('9', 40)},
                   {"checker .. Release Date: 05\u00B0"
                    "02\u00B0"
                    "1993\u2502",
                    repeat('9', 35) + "1"},
                   {"\u2502Command Syntax Is:", "9" + repeat('5', 18)},
                   {"", repeat('9', 40)},
                   {repeat(' ', 17) + "\u2502", repeat('9', 18)},
                   {"\u2502VORKA <FileName>", "B" + repeat('D', 18)},
                   {"", repeat('B', 40)},
                   {repeat(' ', 17) + "\u2502", repeat('B', 18)},
               },
               "narrow usage panel");
}

TEST(Terminal, Verdicts) {
  TemporaryDirectory directory;
  std::string zip("PK\x03\x04\x14", 5), arj("\x60\xEA", 2);
  zip.resize(45, '\0');
  arj.resize(45, '\0');
  directory.write("demo.zip", zip);
  directory.write("demo.arj", arj);
  const struct {
    const char* name;
    const char* file;
    int status;
    std::vector<Row> rows;
  } cases[] = {
      {"Z2",
       "demo.zip",
       0,
       {{"PkZip 2.00 Or higher .ZIP'ed DEMO.ZIP", "DD55599199FF7CCCC44488FFF877799999999"}}},
      {"ARJ",
       "demo.arj",
       11,
       {{"DEMO.ARJ Is Not A PKZIP'ed file!", "99999999CC4DD555FFFF777888AAA222"},
        {"File Format Is: ARJ 2.xx (.ARJ)", "BB33CCCC444DD555A22FF8FF1199991"}}},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.arguments = {c.file};
    options.directory = directory.path();
    const Screen screen = render(options, 25, 80);
    EXPECT_EQ(screen.run.status, c.status) << c.name;
    expectScreen(screen, c.rows, c.name);
  }
}

TEST(Terminal, ErrorReports) {
  const struct {
    const char* name;
    std::string argument;
    std::string numberLine;
  } rows[] = {
      {"missing directory part", "nodir/demo.zip", "Error Info: Error #  76 At Line:  0"},
      // An escape sequence, a C1 control in UTF-8 and a byte that is not
      // UTF-8: the escape byte fails the name check, so it is never shown.
      {"a name with an escape sequence",
       "\x1b[2J\xC2\x9B"
       "31m\xFF",
       "Error Info: Error #  64 At Line:  0"},
  };
  for (const auto& row : rows) {
    const Screen screen = renderArgument(row.argument);
    EXPECT_EQ(screen.run.status, 255) << row.name;
    EXPECT_EQ(screen.run.output.substr(0, 2), "\a\a") << row.name;
    expectScreen(screen, {{"Error!", "CCCCCC"}, {row.numberLine, repeat('E', 36)}}, row.name);
  }
}

TEST(Terminal, NamesShowAsCharacters) {
  const std::string e15 = repeat('E', 15);
  const struct {
    const char* name;
    std::string typed;
    std::vector<Row> rows;
  } cases[] = {
      {"DEL",
       "a\x7F"
       "b",
       {{"Unable to find A\u2302B", repeat('E', 18)}}},
      {"bytes that are not UTF-8",
       "x\x80\xFEx",
       {{"Unable to find X\u00C7\u25A0X", repeat('E', 19)}}},
      {"a C1 control sequence introducer in UTF-8",
       "\xC2\x9B"
       "2J",
       {{"Unable to find \u252C\u00A22J", repeat('E', 19)}}},
      {"an overlong slash",
       "\xC0\xAF"
       "etc",
       {{"Unable to find \u2514\u00BB"
         "ETC",
         repeat('E', 20)}}},
      {"a truncated sequence",
       "\xE2\x94"
       "z",
       {{"Unable to find \u0393\u00F6Z", repeat('E', 18)}}},
      // é passes as itself, the wide character takes two cells, the C1
      // control shows as two code page 437 characters.
      {"UTF-8",
       "caf\xC3\xA9\xE4\xB8\xAD\xC2\x9B.zip",
       {{"Unable to find CAF\u00E9\u4E2D\u252C\u00A2.ZIP", repeat('E', 15 + 3 + 1 + 2 + 2 + 4)}}},
      {"a wide character at the edge of the line",
       repeat('w', 79) + "\xE4\xB8\xAD",
       {{"Unable to find", e15}, {repeat('W', 79), repeat('E', 79)}, {"\u4E2D", "EE"}}},
  };
  for (const auto& c : cases) {
    const Screen screen = renderArgument(c.typed);
    EXPECT_EQ(screen.run.status, 99) << c.name;
    EXPECT_TRUE(testing::onlyTerminalSafe(screen.run.output)) << c.name;
    expectScreen(screen, c.rows, c.name);
  }
}

TEST(Terminal, FitRuleCountsCellsOfWideNames) {
  // 30 wide characters and ".ARJ" take 64 cells though they are 94 bytes:
  // the preamble breaks where the screen's columns run out.
  TemporaryDirectory directory;
  std::string name;
  for (int i = 0; i < 30; ++i)
    name += "\xE4\xB8\xAD";
  std::string arj("\x60\xEA", 2);
  arj.resize(45, '\0');
  directory.write(name + ".arj", arj);
  RunOptions options;
  options.arguments = {name + ".arj"};
  options.directory = directory.path();
  const Screen screen = render(options, 25, 80);
  EXPECT_EQ(screen.run.status, 11);
  std::string wide;
  for (int i = 0; i < 30; ++i)
    wide += "\u4E2D";
  expectScreen(screen,
               {{wide + ".ARJ Is Not A PKZIP", repeat('9', 64) + "CC4DD555FFFF777"},
                {"'ed file!", "888AAA222"},
                {"File Format Is: ARJ 2.xx (.ARJ)", "BB33CCCC444DD555A22FF8FF1199991"}},
               "wide name");
}

TEST(Terminal, DumbTerminalAndNoColorGetPlainText) {
  // TERM=dumb, and NO_COLOR set and not empty: no escape sequence at all.
  // NO_COLOR set empty changes nothing.
  const struct {
    std::vector<std::string> environment;
    bool escapes;
  } rows[] = {
      {{"PATH=/usr/bin:/bin", "TERM=dumb"}, false},
      {{"PATH=/usr/bin:/bin", "TERM=xterm", "NO_COLOR=1"}, false},
      {{"PATH=/usr/bin:/bin", "TERM=xterm", "NO_COLOR="}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.environment.back());
    RunOptions options;
    options.environment = row.environment;
    const Screen screen = render(options, 25, 80);
    EXPECT_EQ(screen.run.status, 0);
    EXPECT_EQ(screen.run.output.find('\x1b') != std::string::npos, row.escapes);
    EXPECT_EQ(screen.rows[0].text, "\u2502" + kBannerText + "\u2502");
  }
}

}  // namespace
}  // namespace vorka::e2e
