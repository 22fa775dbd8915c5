#include "vorka/display_cells.h"

#include <algorithm>
#include <iterator>

#include "text/cell_width.h"
#include "text/printable.h"
#include "text/utf8_sequence.h"

namespace vorka {
namespace {

// Code page 437: the glyphs of the bytes 0x00-0x1F, then of 0x80-0xFF.
// 0x7F, the house, is the one glyph between them (cp437CodePoint).
constexpr char16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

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
  return kHighGlyphs[byte - 0x80];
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
