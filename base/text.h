#pragma once
// Names compared by the engine ignore case; decimals in data files may use '.' or ','.

// 0 when a and b are equal ignoring case (the C library's comparison).
int StrEqualNoCase(const char* a, const char* b);

// True when the C library's number reader takes ',' as the decimal separator; set by DetectDecimalSeparator.
extern bool DecimalCommaLocale;
void DetectDecimalSeparator();

// Reads "0.25" and "0,25" alike, whatever the C library's locale.
float ParseFloat(const char* text);

// atoi with the result held to int's range on overflow, as the Windows C library does (glibc's is undefined).
int ParseInt(const char* text);
