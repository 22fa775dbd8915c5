/*
 * Replays short lists of writer calls against a fake system and compares the bytes that come out,
 * escape sequences and line ends included. Most cases are table rows that run() turns into a
 * writer, an output buffer and a captured string, with a new set of objects for each row so that
 * no column or colour carries over. The other tests hold the writer themselves, because they catch
 * its errors, read its column or write numbers. Output is buffered, so a test has to flush before
 * it compares.
 */
#include "vorka/console_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failures/run_time_error.h"
#include "support/fake_system.h"
#include "vorka/output_buffer.h"

namespace vorka {
namespace {

using testing::FakeSystem;

// One writer call: text (with lineEnd), or a colour change when colour >= 0.
struct Op {
  // Ignored when colour is 0 or more: run() then makes the colour change and nothing else.
  std::string text;
  bool lineEnd = false;
  // The default of -1 marks a text call, so a table row cannot ask for a negative colour;
  // ColoursOutsideTheRangeRaiseFive calls the writer directly for that.
  int colour = -1;
};

Op text(std::string t) { return {std::move(t), false}; }
Op line(std::string t) { return {std::move(t), true}; }
// colour(0) is a real colour change, since run() tests for 0 or more and not for a nonzero value.
Op colour(int c) { return {{}, false, c}; }

// Carries out the ops in order on one writer and returns all that reached the system. The ops of a
// row share the writer's column and colour, so their order matters.
std::string run(WriterSetup setup, const std::vector<Op>& ops) {
  FakeSystem system;
  OutputBuffer output(system);
  ConsoleWriter writer(output, setup);
  for (const Op& op : ops) {
    if (op.colour >= 0) {
      writer.setColour(op.colour);
    } else {
      writer.writeText(op.text, op.lineEnd);
    }
  }
  // Must come before the buffer is flushed: the console rows expect the cursor to be shown again
  // after their last line end, and that sequence has to be sent as well.
  writer.finish();
  output.flush();
  return system.output;
}

// A row's expected string is the whole output, so cursor sequences and the final line end have to
// be spelled out in it.
struct Row {
  const char* name;
  int width;
  std::vector<Op> ops;
  std::string expected;
};

// Ten short of, equal to and ten past the usual width of 80. These strings stand above the tables
// because objects in one source file are initialised in order, and the tables copy them at
// start-up.
const std::string k70(70, 'a');
const std::string k80(80, 'b');
const std::string k90(90, 'c');

// Redirected mode: bytes unchanged, line ends as CR LF, the fit rule on bytes.
const Row kRedirectedRows[] = {
    {"exact fill stays on the line",
     80,
     {text(k70), line(std::string(10, 'd'))},
     k70 + std::string(10, 'd') + "\r\n"},
    {"one byte over starts a fresh line",
     80,
     {text(k70), line(std::string(11, 'd'))},
     k70 + "\r\n" + std::string(11, 'd') + "\r\n"},
    {"an item wider than the line stays whole", 80, {line(k90)}, k90 + "\r\n"},
    {"past the end even an empty item breaks", 80, {text(k90), line("")}, k90 + "\r\n\r\n"},
    {"a full line then a line end: no empty line", 80, {line(k80), line("x")}, k80 + "\r\nx\r\n"},
    {"an empty item at the end of a full line stays", 80, {text(k80), line("")}, k80 + "\r\n"},
    {"a non-empty item at the end of a full line breaks",
     80,
     {text(k80), line("y")},
     k80 + "\r\ny\r\n"},
    {"no colour information",
     80,
     {colour(12), text("Error!"), colour(14), line("x")},
     "Error!x\r\n"},
    {"bytes of every value pass unchanged",
     80,
     {line(std::string("\x01\x7F\x9B\xB3\xFF", 5))},
     std::string("\x01\x7F\x9B\xB3\xFF", 5) + "\r\n"},
    {"a narrow line", 10, {text("12345"), text("123456"), line("")}, "12345\r\n123456\r\n"},
};

// An item breaks the line first when the columns used plus its length pass the width: 70 + 10 = 80
// stays, 70 + 11 = 81 breaks. After 90 bytes even an empty item is past 80, hence two line ends;
// after exactly 80 it is not, hence one. An item at the start of a line is not preceded by a
// break, however long it is.
TEST(ConsoleWriter, RedirectedTable) {
  for (const Row& row : kRedirectedRows) {
    // Escapes are allowed here on purpose: with console off, colours still leave no trace in the
    // output.
    EXPECT_EQ(run({.console = false, .width = row.width, .escapes = true}, row.ops), row.expected)
        << row.name;
  }
}

// Terminal mode 25 is the cursor's visibility, l to hide and h to show. The rows expect one hide
// before the first output and one show at the very end, not a pair for each line.
const std::string kHide = "\x1b[?25l";
const std::string kShow = "\x1b[?25h";
// Expected before the line end of a line that holds text. It also drops the background, so the
// next text has to send foreground and background again.
const std::string kReset = "\x1b[0m";

// Console mode: colours as SGR sequences sent only when they change, the
// cursor hidden while writing, the fit rule on screen cells.
const Row kConsoleRows[] = {
    {"first text sets colour and background",
     80,
     {colour(9), line("AB")},
     kHide + "\x1b[94;40mAB" + kReset + "\r\n" + kShow},
    {"same colour is not sent again",
     80,
     {colour(9), text("A"), colour(9), text("B"), line("")},
     kHide + "\x1b[94;40mAB" + kReset + "\r\n" + kShow},
    {"a change sends the foreground alone",
     80,
     {colour(1), text("A"), colour(12), line("B")},
     kHide + "\x1b[34;40mA\x1b[91mB" + kReset + "\r\n" + kShow},
    {"the colour in force starts as light grey",
     80,
     {line("A")},
     kHide + "\x1b[37;40mA" + kReset + "\r\n" + kShow},
    {"a colour change without text sends nothing",
     80,
     {colour(5), colour(6), line("")},
     kHide + "\r\n" + kShow},
    {"the colour is sent again after a line end",
     80,
     {colour(2), line("A"), line("B")},
     kHide + "\x1b[32;40mA" + kReset + "\r\n\x1b[32;40mB" + kReset + "\r\n" + kShow},
    {"blinking colours",
     80,
     {colour(20), text("A"), colour(4), line("B")},
     kHide + "\x1b[5;31;40mA\x1b[25;31mB" + kReset + "\r\n" + kShow},
    {"an item wider than the line wraps",
     5,
     {colour(7), line("abcdefg")},
     kHide + "\x1b[37;40mabcde" + kReset + "\r\n\x1b[37;40mfg" + kReset + "\r\n" + kShow},
    {"a full line then a line end: one line",
     3,
     {colour(7), line("abc"), line("d")},
     kHide + "\x1b[37;40mabc" + kReset + "\r\n\x1b[37;40md" + kReset + "\r\n" + kShow},
    {"code page 437 bytes as their characters",
     80,
     {colour(7), line(std::string("\xB3\xE1\xF8\x01\x7F\xFF", 6))},
     kHide + "\x1b[37;40m\u2502\u00DF\u00B0\u263A\u2302\u00A0" + kReset + "\r\n" + kShow},
    {"valid UTF-8 passes as itself",
     80,
     {colour(7), line("\xC3\xA9\xE4\xB8\xAD")},
     kHide + "\x1b[37;40m\xC3\xA9\xE4\xB8\xAD" + kReset + "\r\n" + kShow},
    {"a C1 control in UTF-8 shows as two characters",
     80,
     {colour(7), line("\xC2\x9B")},
     kHide + "\x1b[37;40m\u252C\u00A2" + kReset + "\r\n" + kShow},
    {"an overlong sequence shows byte by byte",
     80,
     {colour(7), line("\xC0\xAF")},
     kHide + "\x1b[37;40m\u2514\u00BB" + kReset + "\r\n" + kShow},
    {"a truncated sequence shows byte by byte",
     80,
     {colour(7), line("\xE2\x94")},
     kHide + "\x1b[37;40m\u0393\u00F6" + kReset + "\r\n" + kShow},
    {"an escape byte never reaches the terminal",
     80,
     {colour(7), line("\x1b[2J")},
     kHide + "\x1b[37;40m\u2190[2J" + kReset + "\r\n" + kShow},
    {"a bidirectional override is not sent",
     80,
     {colour(7), line("\xE2\x80\xAE")},
     kHide + "\x1b[37;40m\u0393\u00C7\u00AB" + kReset + "\r\n" + kShow},
    {"wide characters count two cells in the fit rule",
     6,
     {colour(7), text("ab"), line("\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD")},
     kHide + "\x1b[37;40mab" + kReset + "\r\n\x1b[37;40m\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD" +
         kReset + "\r\n" + kShow},
    {"a wide character never straddles the edge",
     5,
     {colour(7), line("abcd\xE4\xB8\xAD")},
     kHide + "\x1b[37;40mabcd" + kReset + "\r\n\x1b[37;40m\xE4\xB8\xAD" + kReset + "\r\n" + kShow},
};

// Colour 20 is 16 + 4, blinking red, so going on to 4 sends 25 to stop the blinking and 31 again.
// With width 6, "ab" takes 2 cells and three wide characters take 6, so the item moves down; with
// width 5, "abcd" leaves one cell and the wide character goes to the next line whole. Bytes that
// are not showable UTF-8 turn into one code page 437 character each, so C2 9B gives two.
TEST(ConsoleWriter, ConsoleTable) {
  for (const Row& row : kConsoleRows) {
    EXPECT_EQ(run({.console = true, .width = row.width, .escapes = true}, row.ops), row.expected)
        << row.name;
  }
}

TEST(ConsoleWriter, EachOfTheSixteenColoursHasItsCode) {
  // The PC palette's order (blue before red) is not the terminal's, and the
  // bright half is its own codes: each colour, used by a message or not.
  const char* const kCodes[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                  "90", "94", "92", "96", "91", "95", "93", "97"};
  // The index is the colour number. The upper eight codes are the lower eight plus 60: colour 1
  // gives 34 and colour 9 gives 94.
  for (int colourNumber = 0; colourNumber < 16; ++colourNumber) {
    EXPECT_EQ(
        run({.console = true, .width = 80, .escapes = true}, {colour(colourNumber), line("A")}),
        kHide + "\x1b[" + kCodes[colourNumber] + ";40mA" + kReset + "\r\n" + kShow)
        << "colour " << colourNumber;
  }
}

// Without escapes the text is still converted for a screen: the byte B3 comes out as U+2502, where
// redirected output would pass it unchanged.
TEST(ConsoleWriter, DumbTerminalGetsNoEscapes) {
  EXPECT_EQ(run({.console = true, .width = 80, .escapes = false},
                {colour(9), text("A"), colour(12), line("\xB3")}),
            "A\u2502\r\n");
}

TEST(ConsoleWriter, ColoursOutsideTheRangeRaiseFive) {
  FakeSystem system;
  OutputBuffer output(system);
  ConsoleWriter writer(output, {.console = true, .width = 80, .escapes = true});
  writer.setColour(12);
  // 32 is the first value above the accepted range of 0 to 31. The loop goes on after a failure,
  // so each value gets its own message.
  for (int bad : {32, -1, 255}) {
    try {
      writer.setColour(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(numberOf(error.errorNumber), 5) << bad;
    }
  }
  // 31 is the highest accepted colour. No text follows it, so only colour 0, code 30, shows in the
  // output.
  writer.setColour(31);
  writer.setColour(0);
  writer.writeText("A", false);  // the last good colour is in force
  // The line is still open and finish() is not called, so neither a reset nor the sequence that
  // shows the cursor is expected.
  writer.flush();
  EXPECT_EQ(system.output, kHide + "\x1b[30;40mA");
}

// A number brings its own spacing: 76 is written as " 76 " and -7 as "-7 ", which gives the single
// space between them. Columns count from 1.
TEST(ConsoleWriter, BellAndNumbers) {
  FakeSystem system;
  OutputBuffer output(system);
  ConsoleWriter writer(output, {.console = false, .width = 80, .escapes = true});
  writer.beep();
  writer.beep();
  EXPECT_EQ(writer.column(), 1);  // the bell takes no column
  writer.writeText("Error #", false);
  writer.writeNumber(76, false);
  writer.writeNumber(-7, true);
  writer.flush();
  EXPECT_EQ(system.output, "\a\aError # 76 -7 \r\n");
}

// The number moves down as a whole, its leading space included, so the second line starts with a
// space and not with a digit.
TEST(ConsoleWriter, NumberIsOneItemForTheFitRule) {
  FakeSystem system;
  OutputBuffer output(system);
  ConsoleWriter writer(output, {.console = false, .width = 10, .escapes = true});
  writer.writeText("1234567", false);
  writer.writeNumber(53, true);  // " 53 " needs 4 columns, 3 are left
  writer.flush();
  EXPECT_EQ(system.output, "1234567\r\n 53 \r\n");
}

TEST(ConsoleWriter, WriterSetupFromTheTerminal) {
  // A width of 0 means that none is known, and 80 is used in its place.
  EXPECT_EQ(writerSetupFor(true, 0, nullptr, nullptr).width, 80);
  EXPECT_EQ(writerSetupFor(false, 132, "xterm", nullptr).width, 132);
  // Escapes are off for TERM=dumb, and for NO_COLOR set and not empty.
  const struct {
    // A null pointer stands for a variable that is not set, which for NO_COLOR gives the same
    // result as an empty value.
    const char* term;
    const char* noColor;
    bool escapes;
  } rows[] = {
      {"xterm-256color", nullptr, true},
      {"dumb", nullptr, false},
      {nullptr, nullptr, true},
      {"xterm", "1", false},
      {nullptr, "yes", false},
      {"xterm", "", true},
      {"dumb", "", false},
  };
  for (const auto& row : rows) {
    // The null checks in the message are needed: a std::string cannot be built from a null
    // pointer, nor may one be streamed as text.
    EXPECT_EQ(writerSetupFor(true, 80, row.term, row.noColor).escapes, row.escapes)
        << "TERM " << (row.term ? row.term : "unset") << ", NO_COLOR "
        << (row.noColor ? "'" + std::string(row.noColor) + "'" : "unset");
  }
}

}  // namespace
}  // namespace vorka
