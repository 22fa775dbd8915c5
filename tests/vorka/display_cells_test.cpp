/*
 * Checks how many screen columns an item takes and that what is shown for it holds no control
 * character. nextDisplayCell() gives one cell at a time, and a caller walks through an item by
 * adding the cell's consumed count to its position.
 */
#include "vorka/display_cells.h"

#include <gtest/gtest.h>

namespace vorka {
namespace {

// An undecodable or refused sequence counts one column for each byte, so the zero width space,
// three bytes long, takes 3 columns and not 0.
TEST(DisplayCells, WidthTable) {
  const struct {
    const char* name;
    std::string item;
    std::size_t width;
  } rows[] = {
      {"ascii", "demo.zip", 8},
      {"code page 437 bytes", "\xB3\xE1\xF8", 3},
      {"latin letter", "\xC3\xA9", 1},
      {"combining accent takes no column", "e\xCC\x81", 1},
      {"CJK is wide", "\xE4\xB8\xAD\xE6\x96\x87", 4},
      {"fullwidth form", "\xEF\xBC\xA1", 2},
      {"emoji is wide", "\xF0\x9F\x98\x80", 2},
      {"invalid bytes take one column each", "\xFF\xFE\x80", 3},
      {"C1 control in UTF-8: two glyphs", "\xC2\x85", 2},
      {"noncharacter: three glyphs", "\xEF\xBF\xBF", 3},
      {"surrogate encoded: three glyphs", "\xED\xA0\x80", 3},
      {"past U+10FFFF: four glyphs", "\xF4\x90\x80\x80", 4},
      {"zero width space: three glyphs", "\xE2\x80\x8B", 3},
  };
  for (const auto& row : rows)
    EXPECT_EQ(displayWidth(row.item), row.width) << row.name;
}

TEST(DisplayCells, NoControlEverLeaves) {
  // Every single byte, and every two-byte sequence, shows as characters
  // from U+00A0 up or printable ASCII.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
      const std::string_view item(bytes, 2);
      for (std::size_t at = 0; at < item.size();) {
        const DisplayCell cell = nextDisplayCell(item, at);
        const auto lead = static_cast<unsigned char>(cell.utf8[0]);
        ASSERT_FALSE(lead < 0x20 || lead == 0x7F) << first << " " << second;
        // In UTF-8 the lead byte C2 covers U+0080 to U+00BF, so a second byte below A0 would be a
        // C1 control.
        if (lead == 0xC2) {
          ASSERT_GE(static_cast<unsigned char>(cell.utf8[1]), 0xA0) << first << " " << second;
        }
        // The loop ends only if each cell consumes at least one byte.
        at += cell.consumed;
      }
    }
  }
}

}  // namespace
}  // namespace vorka
