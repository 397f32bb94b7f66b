// A coordinate as the forms read it from the typed text.
#pragma once

// The number a text starts with, read as the decimal number it shows: blanks, a sign,
// digits with a decimal point, an exponent. Anything else ends it, so "nan", "inf" or
// hexadecimal never count as numbers, and a text without a number gives 0.
double leading_number(const char* text);

// The same number, and in end the first character after it (text itself when there is none).
double leading_number(const char* text, const char** end);

enum class form_axis { latitude, longitude };

struct form_coordinate {
    double degrees;  // North or West positive, as the forms store it
    bool turned;     // a trailing S or E gave the number the other sign
};

// A latitude or longitude field's text: the leading number, negated when it carries no sign
// and only a hemisphere letter against the forms' North and West follows it, after at most
// one blank or degree sign (CP437 0xF8 or UTF-8): "33.87S", "33.87 s", "11.58E", "11°E".
// E after a whole number with nothing between ("1E", "12e") is an unfinished exponent and
// keeps the number as it is; so does every other text ("11.58 East", "-11.58E").
form_coordinate read_form_coordinate(const char* text, form_axis axis);
