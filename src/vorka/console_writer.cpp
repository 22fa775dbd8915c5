#include "vorka/console_writer.h"

#include "failures/run_time_error.h"
#include "vorka/display_cells.h"
#include "vorka/number_form.h"
#include "vorka/output_buffer.h"

namespace vorka {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// SGR foreground parameter of each PC text colour.
constexpr std::string_view kForeground[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                              "90", "94", "92", "96", "91", "95", "93", "97"};

}  // namespace

WriterSetup writerSetupFor(bool console, std::optional<int> columns, const char* term,
                           const char* noColor) {
  WriterSetup setup;
  setup.console = console;
  const int reported = columns.value_or(0);
  if (reported > 0) setup.width = reported;
  const bool dumb = term != nullptr && std::string_view(term) == "dumb";
  const bool colourRefused = noColor != nullptr && noColor[0] != '\0';
  setup.escapes = !dumb && !colourRefused;
  return setup;
}

ConsoleWriter::ConsoleWriter(OutputBuffer& output, WriterSetup setup)
    : output_(output), setup_(setup) {
  if (setup_.width < 1) setup_.width = 80;
}

void ConsoleWriter::setColour(int colour) {
  if (colour < 0 || colour > 31) raiseError(ErrorNumber::IllegalFunctionCall, RaiseSite::SetColour);
  colour_ = colour;
}

void ConsoleWriter::writeText(std::string_view text, bool lineEnd) {
  writeItem(text);
  if (lineEnd) this->lineEnd();
}

void ConsoleWriter::writeNumber(std::int32_t value, bool lineEnd) {
  const NumberForm form = numberForm(value);
  writeItem(form.view());
  if (lineEnd) this->lineEnd();
}

void ConsoleWriter::beep() { output_.append('\a'); }

void ConsoleWriter::writeRaw(std::string_view bytes) {
  if (setup_.console && setup_.escapes && terminalColour_ != kDefault) {
    output_.append(kResetAttributes);
    terminalColour_ = kDefault;
  }
  output_.append(bytes);
}

void ConsoleWriter::flush() { output_.flush(); }

std::string_view ConsoleWriter::restoreSequence() const {
  if (!setup_.console || !setup_.escapes) return {};
  return "\x1b[0m\x1b[?25h";
}

void ConsoleWriter::finish() {
  if (!setup_.console || !setup_.escapes) return;
  if (terminalColour_ != kDefault) output_.append(kResetAttributes);
  if (cursorHidden_) output_.append(kShowCursor);
  terminalColour_ = kDefault;
  cursorHidden_ = false;
}

void ConsoleWriter::writeItem(std::string_view item) {
  // The fit rule: on a terminal the item's width is its screen cells.
  const long width = static_cast<long>(setup_.console ? displayWidth(item) : item.size());
  if (column_ > 1 && width > setup_.width - column_ + 1) lineEnd();
  if (setup_.console) {
    writeCells(item);
    return;
  }
  output_.append(item);
  column_ += width;
}

void ConsoleWriter::writeCells(std::string_view item) {
  for (std::size_t at = 0; at < item.size();) {
    const DisplayCell cell = nextDisplayCell(item, at);
    at += cell.consumed;
    // A cell that does not fit in the rest of the line goes on the next one;
    // the line end is sent rather than left to the terminal's own wrapping,
    // so the column kept here is the one the terminal shows.
    if (column_ > 1 && column_ + cell.width - 1 > setup_.width) lineEnd();
    hideCursor();
    sendColourFor(colour_);
    output_.append(std::string_view(cell.utf8, cell.utf8Size));
    column_ += cell.width;
  }
}

void ConsoleWriter::lineEnd() {
  if (setup_.console) {
    hideCursor();
    // The line that scrolls in, and whatever follows the program, keep the
    // terminal's own colours.
    if (setup_.escapes && terminalColour_ != kDefault) {
      output_.append(kResetAttributes);
      terminalColour_ = kDefault;
    }
  }
  output_.append(kLineEnd);
  column_ = 1;
}

void ConsoleWriter::sendColourFor(int colour) {
  if (!setup_.escapes || colour == terminalColour_) return;
  const bool blink = colour >= 16;
  output_.append("\x1b[");
  if (terminalColour_ == kDefault) {
    if (blink) output_.append("5;");
    output_.append(kForeground[colour & 15]);
    output_.append(";40m");
  } else {
    const bool terminalBlinks = terminalColour_ >= 16;
    if (blink != terminalBlinks) output_.append(blink ? "5;" : "25;");
    output_.append(kForeground[colour & 15]);
    output_.append('m');
  }
  terminalColour_ = colour;
}

void ConsoleWriter::hideCursor() {
  if (!setup_.escapes || cursorHidden_) return;
  output_.append(kHideCursor);
  cursorHidden_ = true;
}

}  // namespace vorka
