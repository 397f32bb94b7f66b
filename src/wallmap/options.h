// The command line of talvoren-map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wallmap/wallmap.h"

// The --help text, made from the manual page (packaging/man/talvoren-map.1.scd).
extern const char* const kUsage;

struct MapOptions {
    std::string output;
    OutputFormat format = OutputFormat::pdf;
    std::optional<PaperSize> paper;  // none: by the locale
    int size_px = 0;
    MapUnit unit = MapUnit::km;
    bool grid = false, borders = false, help = false;
    bool verbose = false;  // names the files used on standard error
    std::optional<std::string> home;
    std::vector<std::string> to;
    std::optional<std::string> date;
    bool list = false;  // the beam-heading list instead of the map
    HeadingOrder by = HeadingOrder::prefix;
    std::optional<std::string> title;  // none: the home station's name
    bool landscape = false;
    double radius_km = 0.0;  // 0: the whole earth
    MapLabels labels = MapLabels::prefixes;
    bool mono = false;
    bool greyline = false;
    std::optional<std::int64_t> greyline_time;  // none: SOURCE_DATE_EPOCH, else now
};

// A distance such as 3000km or 1900mi in kilometres; nothing for another text, or one beyond
// half the earth's circumference or under 100 km.
std::optional<double> radius_km_of(std::string_view text);

// Reads the arguments after the program's name; --help ends the reading. Nothing, with the
// message in *error, for a wrong command line.
std::optional<MapOptions> parse_options(const std::vector<std::string>& args, std::string* error);

std::optional<PaperSize> paper_by_name(std::string_view name);

// Letter where the locale's territory uses it (the USA, Canada, Mexico and a few more),
// A4 elsewhere; the first of LC_ALL, LC_PAPER and LANG that is set decides.
PaperSize default_paper(const char* lc_all, const char* lc_paper, const char* lang);

// A date written YYYY-MM-DD that exists in the calendar.
bool valid_date(std::string_view text);
