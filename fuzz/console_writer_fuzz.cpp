// The console writer on random fragments, colours, numbers, bells and
// widths. Redirected: the output is the items' bytes and the bells, with
// CR LF line ends and nothing else. Console: nothing but printable
// characters and the writer's own sequences reaches the terminal, and the
// column the writer keeps is the one a real terminal (libvterm) shows.
#include <vterm.h>

#include <cstdint>
#include <string>

#include "failures/run_time_error.h"
#include "fuzz/fuzz_check.h"
#include "support/fake_system.h"
#include "support/terminal_bytes.h"
#include "vorka/console_writer.h"
#include "vorka/display_cells.h"
#include "vorka/number_form.h"
#include "vorka/output_buffer.h"

// libvterm's own character widths (exported, not in its header).
extern "C" int vterm_unicode_width(uint32_t codepoint);

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool done() const { return at >= size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
};

char32_t decode(const char* utf8, std::uint8_t size) {
  const auto b = [&](int i) { return static_cast<char32_t>(static_cast<std::uint8_t>(utf8[i])); };
  switch (size) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Whether the terminal emulator's width table agrees with the writer's on
// every character of text (the emulator's tables are of an older Unicode).
bool widthsAgree(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const vorka::DisplayCell cell = vorka::nextDisplayCell(text, at);
    at += cell.consumed;
    const char32_t cp = decode(cell.utf8, cell.utf8Size);
    if (vterm_unicode_width(static_cast<uint32_t>(cp)) != cell.width) return false;
    if (cell.width == 0) return false;  // combining marks: placement varies by terminal
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const int width = 1 + in.next() % 120;
  const std::uint8_t mode = in.next();
  const vorka::WriterSetup setup{(mode & 1) != 0, width, (mode & 2) != 0};

  vorka::testing::FakeSystem system;
  vorka::OutputBuffer output(system);
  vorka::ConsoleWriter writer(output, setup);

  VTerm* terminal = vterm_new(100, width);
  vterm_set_utf8(terminal, 1);
  VTermState* state = vterm_obtain_state(terminal);
  vterm_state_reset(state, 1);
  bool trackColumns = setup.console && width >= 2;
  std::size_t fed = 0;

  std::string items;  // every item's bytes and every bell, in order
  while (!in.done()) {
    const std::uint8_t op = in.next() % 4;
    if (op == 0) {
      const int colour = static_cast<int>(in.next()) - 8;
      try {
        writer.setColour(colour);
        FUZZ_CHECK(colour >= 0 && colour <= 31);
      } catch (const vorka::RunTimeError& error) {
        FUZZ_CHECK(vorka::numberOf(error.errorNumber) == 5 && (colour < 0 || colour > 31));
      }
    } else if (op == 1) {
      std::string text;
      for (std::size_t n = in.next() % 64; n > 0; --n) {
        const char byte = static_cast<char>(in.next());
        text += byte == '\r' ? 'x' : byte;  // a CR in the text would blur the check of line ends
      }
      if (!widthsAgree(text)) trackColumns = false;
      writer.writeText(text, (in.next() & 1) != 0);
      items += text;
    } else if (op == 2) {
      std::uint32_t value = 0;
      for (int k = 0; k < 4; ++k)
        value = (value << 8) | in.next();
      const auto number = static_cast<std::int32_t>(value);
      writer.writeNumber(number, (in.next() & 1) != 0);
      items += vorka::numberForm(number).view();
    } else {
      writer.beep();
      items += '\a';
    }
    if (trackColumns) {
      writer.flush();
      vterm_input_write(terminal, system.output.data() + fed, system.output.size() - fed);
      fed = system.output.size();
      VTermPos cursor;
      vterm_state_get_cursorpos(state, &cursor);
      if (writer.column() <= width) {
        FUZZ_CHECK(cursor.col == writer.column() - 1);
      } else {
        // A full line: the terminal holds its cursor on the line's last
        // glyph, which is one or two cells wide, until the next character.
        FUZZ_CHECK(cursor.col == width - 1 || cursor.col == width - 2);
      }
    }
  }
  writer.finish();
  output.flush();
  vterm_free(terminal);

  if (setup.console) {
    FUZZ_CHECK(vorka::testing::onlyTerminalSafe(system.output, setup.escapes));
  } else {
    std::string withoutLineEnds;
    for (std::size_t i = 0; i < system.output.size(); ++i) {
      if (system.output[i] == '\r') {
        FUZZ_CHECK(i + 1 < system.output.size() && system.output[i + 1] == '\n');
        ++i;
      } else {
        withoutLineEnds += system.output[i];
      }
    }
    FUZZ_CHECK(withoutLineEnds == items);
  }
  return 0;
}
