/*
 * Builds the digits backwards in a local buffer, then copies them in reading order between the
 * sign position and the trailing blank; nothing marks the end of the text but the returned length.
 */
#include "console/number_item.h"

#include <string>

namespace marvoc {

std::size_t FormatNumberItem(std::int32_t number, char* out) {
  // The magnitude in 64 bits so that the most negative 32-bit value has one.
  std::uint64_t magnitude = number < 0
                                ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(number))
                                : static_cast<std::uint64_t>(number);
  // 2147483648, the largest magnitude, fills all ten.
  char digits[10];
  std::size_t count = 0;
  // The body runs once even for 0, which gives the digit 0.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t length = 0;
  out[length++] = number < 0 ? '-' : ' ';
  while (count > 0) out[length++] = digits[--count];
  out[length++] = ' ';
  return length;
}

std::string NumberItemText(std::int32_t number) {
  char text[kNumberItemMaxLength];
  return std::string(text, FormatNumberItem(number, text));
}

}  // namespace marvoc
