#pragma once
// The program's only output channel: colour changes, text items, numbers,
// line ends and the bell, either drawn on a terminal (Console mode) or
// written as plain bytes (Redirected mode).
//
// Both modes apply the same fit rule before each item: when the current
// column is past 1 and the item is wider than the columns left on the line
// (width - column + 1), a line end comes first. Console mode counts screen
// cells and also breaks an item wider than the line; Redirected mode counts
// bytes and leaves every item whole.
#include <cstdint>
#include <optional>
#include <string_view>

#include "failures/run_time_error.h"

namespace vorka {

class OutputBuffer;

struct WriterSetup {
  bool console = false;  // standard output is a terminal
  int width = 80;        // W: columns of a line, at least 1
  bool escapes = true;   // Console mode may send escape sequences
};

// The writer's setup from what the terminal says: console when standard
// output is a terminal; columns is the column count of that terminal (of the
// controlling terminal when output is redirected), 80 when none is known;
// term is the terminal type (nullptr when unset), and "dumb" turns escape
// sequences off; so does noColor, the value of NO_COLOR (nullptr when
// unset), when it is set and not empty: the one setting that turns colour
// off in every program that heeds it.
WriterSetup writerSetupFor(bool console, std::optional<int> columns, const char* term,
                           const char* noColor);

class ConsoleWriter {
 public:
  ConsoleWriter(OutputBuffer& output, WriterSetup setup);

  // Makes colour (0-15, or 16-31 for the same colours blinking) the colour
  // of what is written from now on. Raises error 5 for any other value and
  // keeps the colour in force (raised from RaiseSite::SetColour).
  void setColour(int colour);
  // Writes text as one item, then a line end when lineEnd is set.
  void writeText(std::string_view text, bool lineEnd);
  // Writes the number form of value as one item, then a line end when
  // lineEnd is set.
  void writeNumber(std::int32_t value, bool lineEnd);
  // Sounds the bell: the byte 0x07, outside the fit rule and the column.
  void beep();
  // Writes bytes straight to the output, outside the fit rule, in the
  // terminal's default attributes.
  void writeRaw(std::string_view bytes);
  // Hands what has been written so far to the system.
  void flush();
  // The bytes that put the terminal back to its default attributes and a
  // visible cursor; empty when no escape sequence is sent.
  std::string_view restoreSequence() const;
  // Puts the terminal back as the program found it: default attributes and
  // a visible cursor. Called once, at the end of the program.
  void finish();

  // The current column: the cursor's on a terminal, the counter's when
  // redirected. Starts at 1.
  long column() const { return column_; }
  const WriterSetup& setup() const { return setup_; }

 private:
  // Colour of terminal text: foreground 0-15 and blink. kDefault stands for
  // the terminal's own default attributes.
  static constexpr int kDefault = -1;

  void writeItem(std::string_view item);
  // Console mode: the item cell by cell, breaking it at the end of a line.
  void writeCells(std::string_view item);
  void lineEnd();
  void sendColourFor(int colour);
  void hideCursor();

  OutputBuffer& output_;
  WriterSetup setup_;
  int colour_ = 7;                 // colour in force, 0-31
  int terminalColour_ = kDefault;  // what the terminal shows now
  bool cursorHidden_ = false;
  long column_ = 1;
};

}  // namespace vorka
