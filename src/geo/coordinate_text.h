// A coordinate as the forms read it from the typed text.
#pragma once

// The number a text starts with, read as the decimal number it shows: blanks, a sign,
// digits with a decimal point, an exponent. Anything else ends it, so "nan", "inf" or
// hexadecimal never count as numbers, and a text without a number gives 0.
double leading_number(const char* text);

// The same number, and in end the first character after it (text itself when there is none).
double leading_number(const char* text, const char** end);
