#include "geo/coordinate_text.h"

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
