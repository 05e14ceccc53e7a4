/*
 * Turns a setting's text into a signed 32-bit number and stops at the first character that is not
 * a digit.
 */
#include "settings/setting_number.h"

#include <cctype>

int32_t SettingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t n = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    n = n * 10u + static_cast<uint32_t>(text[i++] - '0');
  // The negation is done unsigned: "-5" gives 0u - 5, which reads back as -5.
  return static_cast<int32_t>(negative ? 0u - n : n);
}
