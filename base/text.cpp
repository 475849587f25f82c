/*
 * Compares names and reads numbers from text; ParseFloat relies on DetectDecimalSeparator having
 * run under the locale in use.
 */
#include "base/text.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <string>

bool DecimalCommaLocale = false;

int StrEqualNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return strcasecmp(a, b);
}

void DetectDecimalSeparator() {
  // A comma locale reads 1.5; otherwise parsing stops at the comma and gives 1, which fails the
  // test.
  double x = std::atof("1,5");
  DecimalCommaLocale = x > 1 && x < 2;
}

float ParseFloat(const char* text) {
  if (!text) return 0.0f;
  std::string copy = text;
  const char from = DecimalCommaLocale ? '.' : ',';
  const char to = DecimalCommaLocale ? ',' : '.';
  for (char& c : copy)
    if (c == from) c = to;
  return static_cast<float>(std::atof(copy.c_str()));
}

int ParseInt(const char* text) {
  if (!text) return 0;
  // strtoll saturates as well, so "3000000000" and far longer numbers all end at 2147483647.
  const long long value = std::strtoll(text, nullptr, 10);
  return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
