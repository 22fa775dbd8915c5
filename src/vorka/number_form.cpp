#include "vorka/number_form.h"

namespace vorka {

NumberForm numberForm(std::int32_t value) {
  // Work on the magnitude as unsigned so that the smallest value has one.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  NumberForm form{};
  form.bytes[form.size++] = value < 0 ? '-' : ' ';
  while (count > 0)
    form.bytes[form.size++] = digits[--count];
  form.bytes[form.size++] = ' ';
  return form;
}

}  // namespace vorka
