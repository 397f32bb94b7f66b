// The command line of talvoren-map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wallmap/wallmap.h"

inline constexpr const char* kUsage =
    "Usage: talvoren-map OUTPUT [options]\n"
    "Writes an azimuthal great-circle wall map centred on the home station of HOMEQTH.DAT in\n"
    "the current folder. OUTPUT ends in .pdf or .svg (vectors) or .png (pixels).\n"
    "\n"
    "Options:\n"
    "  --paper a4|a3|a2|letter|tabloid  page size, portrait (default by the locale: letter in\n"
    "                                   North America, a4 elsewhere)\n"
    "  --size PIXELS                    width of a PNG (default: 150 pixels per inch)\n"
    "  -u, --units km|mi                range rings every 2000 km or 1000 mi (default km)\n"
    "  --grid                           Maidenhead field grid\n"
    "  --borders                        country borders\n"
    "  --home TARGET                    centre on TARGET instead of HOMEQTH.DAT (its record\n"
    "                                   in its own degrees, not rounded to minutes)\n"
    "  --to TARGET                      great-circle line to TARGET (may be repeated)\n"
    "  --date YYYY-MM-DD                date in the title block (default: SOURCE_DATE_EPOCH,\n"
    "                                   or today)\n"
    "  -h, --help                       this text\n"
    "\n"
    "TARGET is what talvoren-qrb takes, by its rules: a callsign (W1, JA1ABC, KL7/W1AW:\n"
    "the record with exactly that callsign, else the first that begins with it, else through\n"
    "cty.dat the record of its country, else the country's position in cty.dat), a\n"
    "Maidenhead locator (CN87, CN87uo, CN87uo52: the square's centre) or coordinates\n"
    "(47.6N 122.33W, 33.87S,151.21E, \"47 36 N 122 20 W\", or \"47.6 -122.33\": signed\n"
    "decimals, latitude first, East positive). Quote a TARGET that holds blanks.\n"
    "Exit status: 0 done, 1 the map could not be made or written, 2 a wrong command line.\n";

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
