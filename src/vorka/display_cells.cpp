#include "vorka/display_cells.h"

#include <algorithm>
#include <iterator>

#include "text/cell_width.h"
#include "text/code_page_437.h"
#include "text/printable.h"
#include "text/utf8_sequence.h"

namespace vorka {
namespace {

// Code page 437: the glyphs of the bytes 0x00-0x1F; 0x7F, the house, is
// the one glyph between them and those of 0x80-0xFF (cp437CodePoint).
constexpr char16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

std::uint8_t encodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

// The code point that byte shows as in code page 437 (the glyphs of 0x01 to
// 0x1F and 0x7F included; 0x00 shows as a space).
char32_t cp437CodePoint(std::uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte == 0x7F) return 0x2302;
  if (byte < 0x80) return byte;
  return codePage437HighCodePoint(byte);
}

}  // namespace

DisplayCell nextDisplayCell(std::string_view item, std::size_t at) {
  DisplayCell cell{};
  const auto byte = static_cast<std::uint8_t>(item[at]);
  if (byte >= 0x20 && byte < 0x7F) {
    cell.utf8[0] = static_cast<char>(byte);
    cell.utf8Size = 1, cell.width = 1, cell.consumed = 1;
    return cell;
  }
  if (byte >= 0x80) {
    const Utf8Sequence sequence = utf8SequenceAt(item, at);
    if (sequence.length != 0 && isPrintableCodePoint(sequence.codePoint)) {
      const auto length = static_cast<std::uint8_t>(sequence.length);
      for (std::uint8_t i = 0; i < length; ++i)
        cell.utf8[i] = item[at + i];
      cell.utf8Size = length, cell.width = codePointWidth(sequence.codePoint);
      cell.consumed = length;
      return cell;
    }
  }
  // Every code page 437 glyph lies in the Basic Multilingual Plane and
  // takes one column.
  cell.utf8Size = encodeUtf8(cp437CodePoint(byte), cell.utf8);
  cell.width = 1, cell.consumed = 1;
  return cell;
}

std::size_t displayWidth(std::string_view item) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < item.size();) {
    const DisplayCell cell = nextDisplayCell(item, at);
    width += cell.width;
    at += cell.consumed;
  }
  return width;
}

}  // namespace vorka
