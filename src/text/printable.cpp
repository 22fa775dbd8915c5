#include "text/printable.h"

#include "text/code_point_ranges.h"

namespace vorka {
namespace {

// Format characters, line and paragraph separators: invisible or able to
// reorder what follows, so never sent as themselves.
constexpr CodePointRange kNotPrintable[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F}};

}  // namespace

bool isPrintableCodePoint(char32_t codePoint) {
  if ((codePoint & 0xFFFE) == 0xFFFE) return false;  // U+xxFFFE and U+xxFFFF
  return !inRanges(kNotPrintable, codePoint);
}

bool isPrintableSequence(const Utf8Sequence& sequence) {
  if (sequence.codePoint < 0x80) return sequence.codePoint >= 0x20 && sequence.codePoint != 0x7F;
  return isPrintableCodePoint(sequence.codePoint);
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8SequenceAt(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace vorka
