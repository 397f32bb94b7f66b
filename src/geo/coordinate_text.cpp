#include "geo/coordinate_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

double leading_number(const char* text) {
    const char* end = nullptr;
    return leading_number(text, &end);
}

double leading_number(const char* text, const char** end) {
    const char* p = text;
    *end = text;
    const auto digit = [](const char* c) { return std::isdigit(static_cast<unsigned char>(*c)); };
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    const char* start = p;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    bool digits = false;
    for (; digit(p); ++p) {
        digits = true;
    }
    if (*p == '.') {
        ++p;
        for (; digit(p); ++p) {
            digits = true;
        }
    }
    if (!digits) {
        return 0.0;
    }
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') {
            ++e;
        }
        if (digit(e)) {
            for (p = e; digit(p); ++p) {
            }
        }
    }
    *end = p;
    // Only the characters checked above reach strtod, so it cannot read more than they show.
    return std::strtod(std::string(start, p).c_str(), nullptr);
}

form_coordinate read_form_coordinate(const char* text, form_axis axis) {
    const auto is_digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const char* end = nullptr;
    const double value = leading_number(text, &end);
    const form_coordinate as_read{value, false};
    const char* start = text;
    while (std::isspace(static_cast<unsigned char>(*start))) {
        ++start;
    }
    if (end == text || *start == '+' || *start == '-') {
        return as_read;
    }
    const char* p = end;
    bool apart = true;
    if (*p == ' ' || *p == '\xF8') {
        ++p;
    } else if (p[0] == '\xC2' && p[1] == '\xB0') {
        p += 2;
    } else {
        apart = false;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    bool opposite = letter == 'S';
    if (axis == form_axis::longitude) {
        // Straight after a whole number an E is an exponent left unfinished ("1e"), as the
        // forms have always read it.
        const char* point = std::find(start, end, '.');
        opposite = letter == 'E' && (apart || (point != end && is_digit(point[1])));
    }
    if (!opposite) {
        return as_read;
    }
    for (++p; *p == ' '; ++p) {
    }
    return *p == '\0' ? form_coordinate{-value, true} : as_read;
}
