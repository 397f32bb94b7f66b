// The command line of talvoren-map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wallmap/wallmap.h"

// The --help text, made from the manual page (packaging/man/talvoren-map.1.scd).
extern const char* const kUsage;

struct map_options {
    std::string output;
    output_format format = output_format::pdf;
    std::optional<paper_size> paper;  // none: by the locale
    int size_px = 0;
    map_unit unit = map_unit::km;
    bool grid = false, borders = false, help = false;
    std::optional<std::string> home;
    std::vector<std::string> to;
    std::optional<std::string> date;
};

struct parsed_options {
    map_options options;
    std::string error;  // empty when the command line is good
};

parsed_options parse_options(const std::vector<std::string>& args);

std::optional<paper_size> paper_by_name(std::string_view name);

// Letter where the locale's territory uses it (the USA, Canada, Mexico and a few more),
// A4 elsewhere; the first of LC_ALL, LC_PAPER and LANG that is set decides.
paper_size default_paper(const char* lc_all, const char* lc_paper, const char* lang);

// A date written YYYY-MM-DD that exists in the calendar.
bool valid_date(std::string_view text);
