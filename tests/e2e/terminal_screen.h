#pragma once
// A real terminal emulator (libvterm) that renders what the program wrote,
// so that tests compare the screen cell by cell: character and colour.
#include <string>

struct VTerm;

namespace vorka::e2e {

class TerminalScreen {
 public:
  TerminalScreen(int rows, int columns);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void feed(const std::string& bytes);

  // The characters of row, in UTF-8, without trailing blanks.
  std::string text(int row) const;
  // One character per cell of row, without trailing blanks: the PC colour
  // of the cell's foreground as a hex digit when it holds a character on a
  // black background, '.' for a blank cell in the default colours, and '?'
  // for anything else (a default colour under a character, another
  // background).
  std::string colours(int row) const;

  bool cursorVisible() const { return cursorVisible_; }
  // Whether the pen is back to the terminal's default colours and plain.
  bool penIsDefault() const;
  int cursorRow() const;
  int cursorColumn() const;

 private:
  static int setTerminalProperty(int property, void* value, void* self);
  VTerm* terminal_;
  int columns_;
  bool cursorVisible_ = true;
};

}  // namespace vorka::e2e
