/*
 * Joins the arguments into one raw tail, from which the other functions derive an upper-cased copy
 * or a trimmed view that lives only as long as the tail's bytes.
 */
#include "rules/command_line.h"

#include "text/ascii_case.h"

namespace vorka {

std::string rawCommandTail(int argumentCount, const char* const* arguments) {
  std::string tail;
  for (int i = 1; i < argumentCount; ++i) {
    if (i > 1) tail += ' ';
    tail += arguments[i];
  }
  return tail;
}

std::string makeCommandText(std::string_view rawTail) {
  const std::size_t start = rawTail.find_first_not_of(' ');
  std::string text(start == std::string_view::npos ? std::string_view{} : rawTail.substr(start));
  for (char& byte : text)
    byte = asciiUpper(byte);
  return text;
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view trimmedName(std::string_view rawTail) {
  const std::size_t start = rawTail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::size_t end = rawTail.find_last_not_of(' ');
  // A non-space byte exists here, so end is never before start: two spaces, "a b" and a space give
  // 2, 4 and length 3.
  return rawTail.substr(start, end - start + 1);
}

}  // namespace vorka
