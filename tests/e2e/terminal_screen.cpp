/*
 * Feeds a program's output to a libvterm terminal and turns the result into strings and flags that
 * a test can compare. The characters and colours of a row are read from libvterm's screen layer,
 * the cursor position and pen from its state layer, each at the moment of the question. Only
 * cursor visibility is pushed: a callback stores it in the object while bytes are fed. Feeding
 * continues from the state already reached, so the answers reflect everything fed so far.
 */
#include "e2e/terminal_screen.h"

#include <vterm.h>

namespace vorka::e2e {
namespace {

// ANSI palette index (0-15) to PC text colour.
constexpr int kPcColourOfAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Example for three bytes: U+2502 gives 0xE2, 0x94, 0x82, from its top 4, middle 6 and low 6 bits.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void trimRight(std::string& s, char blank) {
  while (!s.empty() && s.back() == blank)
    s.pop_back();
}

}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns)
    : terminal_(vterm_new(rows, columns)), columns_(columns) {
  // Set before any input, or the bytes of a multibyte character would be taken one by one.
  vterm_set_utf8(terminal_, 1);
  VTermScreen* screen = vterm_obtain_screen(terminal_);
  // Static, because libvterm keeps the pointer and not a copy. The entries go by position, the
  // fourth being the one for terminal properties.
  static const VTermScreenCallbacks callbacks = {nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 [](VTermProp prop, VTermValue* value, void* self) {
                                                   return setTerminalProperty(prop, value, self);
                                                 },
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr};
  vterm_screen_set_callbacks(screen, &callbacks, this);
  // The reset comes after the callbacks are set, so the properties it sets are reported to this
  // object too.
  vterm_screen_reset(screen, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(terminal_); }

// The header does not include vterm.h, so the types are plain here and the value is cast back.
int TerminalScreen::setTerminalProperty(int property, void* value, void* self) {
  if (property == VTERM_PROP_CURSORVISIBLE) {
    static_cast<TerminalScreen*>(self)->cursorVisible_ = static_cast<VTermValue*>(value)->boolean;
  }
  // Accepts every property; on 0 libvterm would drop the change.
  return 1;
}

void TerminalScreen::feed(const std::string& bytes) {
  vterm_input_write(terminal_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(vterm_obtain_screen(terminal_));
}

std::string TerminalScreen::text(int row) const {
  std::string line;
  const VTermScreen* screen = vterm_obtain_screen(terminal_);
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, {row, column}, &cell);
    if (cell.chars[0] == 0xFFFFFFFF) continue;  // the right half of a wide character
    if (cell.chars[0] == 0) {
      line += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      appendUtf8(line, cell.chars[i]);
    }
    // A wide character has width 2, so this and the loop's own step pass its right half.
    column += cell.width - 1;
  }
  trimRight(line, ' ');
  return line;
}

std::string TerminalScreen::colours(int row) const {
  std::string line;
  const VTermScreen* screen = vterm_obtain_screen(terminal_);
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, {row, column}, &cell);
    const bool defaultFg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
    const bool defaultBg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
    // An empty cell in other colours goes on to the next tests, so a coloured blank on black gets
    // a digit too.
    if (cell.chars[0] == 0 && defaultFg && defaultBg) {
      line += '.';
    } else if (!defaultFg && VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx < 16 &&
               !defaultBg && VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 0) {
      // ANSI bright red, index 9, is PC colour 12 and gives 'C'.
      line += "0123456789ABCDEF"[kPcColourOfAnsi[cell.fg.indexed.idx]];
      if (cell.width == 2) {
        // Doubling the digit keeps one character per column, as for "EE" under a wide yellow
        // character.
        line += line.back();  // the right half of a wide character
        ++column;
      }
    } else {
      line += '?';
    }
  }
  trimRight(line, '.');
  return line;
}

// The pen is what the next character would be drawn with, whatever the cells hold. Each call
// overwrites value, so each answer is taken before the next.
bool TerminalScreen::penIsDefault() const {
  const VTermState* state = vterm_obtain_state(terminal_);
  VTermValue value;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  const bool fg = VTERM_COLOR_IS_DEFAULT_FG(&value.color);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  const bool bg = VTERM_COLOR_IS_DEFAULT_BG(&value.color);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
  return fg && bg && !value.boolean;
}

// Counted from 0: after two full lines from the top it is 2.
int TerminalScreen::cursorRow() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.row;
}

int TerminalScreen::cursorColumn() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.col;
}

}  // namespace vorka::e2e
