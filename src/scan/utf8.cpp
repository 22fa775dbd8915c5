/*
 * Judges single decoded sequences for display, and whole texts by stepping from one sequence to
 * the next.
 */
#include "scan/utf8.h"

#include "console/display_cells.h"

namespace vorka {

bool isPrintableSequence(const Utf8Sequence& sequence) {
  if (sequence.codePoint < 0x80) return sequence.codePoint >= 0x20 && sequence.codePoint != 0x7F;
  return isPrintableCodePoint(sequence.codePoint);
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8SequenceAt(text, at).length;
    // Length 0 means no valid sequence starts here; going on would also leave the loop at the same
    // offset for ever.
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace vorka
