#pragma once
// The text of the progress line: how far the run has got, fitted to the
// terminal's width. Pure.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorka {

// How much of the list of names has been read: its bytes read so far
// against its size; size 0 when the run reads no list of known size.
struct ListProgress {
  std::uint64_t read = 0;
  std::uint64_t size = 0;
};

// The directory part of name: what comes before its last slash ("/" for a
// name in the root, as "/etc"), or empty when it has none.
std::string_view directoryOf(std::string_view name);

// The progress line for examined names after elapsed, walking directory:
// "12,345 files, 1,234/s, 0:10, DIRECTORY" (the count and the rate, the
// files a second over the whole run, grouped by thousands; the time as
// M:SS, or H:MM:SS from an hour on; "1 file" for one). With a list of
// known size, the share of its bytes read follows the time, as a whole
// percentage ("45%", never above 100), then the time left, as the time is
// written: the time so far times the bytes still to read over the bytes
// read ("45%, 0:12 left"), as if the rest were read at the pace of the
// run so far; the time left is not shown before a byte is read, once all
// are (the last names are still being examined), nor when it comes to
// more than 999 hours. These figures are shown whole or not at all: the
// time left is left out first when the columns are too few. The directory is
// escaped as a record's name is (appendEscapedName), so no byte of it a
// terminal would act on is in the line; it is left out when empty. The
// line takes at most columns - 1 cells (a wide character two, a combining
// mark none), so that it never wraps nor leaves the cursor at the right
// margin: a directory too long loses its start, shown as "...", no
// character cut in two and the kept part never starting with a combining
// mark; with no room for "..." and a cell of it the directory is left
// out. The figures before it are shown whole or not at all, the last left
// out first: with too few columns for "N files", the count alone, or
// nothing. Empty when columns is below 2.
std::string progressLineText(std::uint64_t examined, std::chrono::milliseconds elapsed, int columns,
                             std::string_view directory, ListProgress list = {});

}  // namespace vorka
