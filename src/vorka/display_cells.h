#pragma once
// How the bytes of a text item appear on a terminal, one character cell at a
// time. The program's own texts are code page 437; a file name is usually
// UTF-8. A valid UTF-8 sequence of a printable character is shown as that
// character; every other byte is shown as its code page 437 character,
// encoded in UTF-8. So no control character (C0, DEL or C1) ever reaches
// the terminal from an item.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorka {

struct DisplayCell {
  char utf8[4];  // what to send to the terminal
  std::uint8_t utf8Size;
  std::uint8_t width;     // screen columns it takes: 0, 1 or 2
  std::uint8_t consumed;  // bytes of the item it stands for, at least 1
};

// The cell that the bytes of item from position at on show as.
// Requires at < item.size().
DisplayCell nextDisplayCell(std::string_view item, std::size_t at);

// Total screen columns of item.
std::size_t displayWidth(std::string_view item);

}  // namespace vorka
