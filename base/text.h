#pragma once
// Names compared by the engine ignore case; decimals in data files may use '.' or ','.
#include <cstdint>

// 0 when a and b are equal ignoring case (the C library's comparison).
int StrEqualNoCase(const char* a, const char* b);

// Position of name among the names that nameAt(i) gives for i = 0, 1, ... until null, without regard to case; -1
// when absent or when name is null.
template <typename NameAt>
int32_t FindName(const char* name, NameAt nameAt) {
  if (!name) return -1;
  for (int32_t i = 0;; ++i) {
    const char* candidate = nameAt(i);
    if (!candidate) return -1;
    if (StrEqualNoCase(candidate, name) == 0) return i;
  }
}

// True when the C library's number reader takes ',' as the decimal separator; set by DetectDecimalSeparator.
extern bool DecimalCommaLocale;
void DetectDecimalSeparator();

// Reads "0.25" and "0,25" alike, whatever the C library's locale.
float ParseFloat(const char* text);

// atoi with the result held to int's range on overflow, as the Windows C library does (glibc's is undefined).
int ParseInt(const char* text);
