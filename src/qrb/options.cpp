#include "qrb/options.h"

#include <cctype>
#include <string>

#include "qrb/targets.h"

const char* const kQrbHelp =
    "Usage: talvoren-qrb [OPTION]... TARGET...\n"
    "Print the great-circle bearing and distance from the home station to each TARGET,\n"
    "by the short and by the long path, in miles and kilometres.\n"
    "\n"
    "The home station is HOMEQTH.DAT in the current folder, as talvoren keeps it, and\n"
    "callsigns are looked up in location.dat and cty.dat there. Nothing is written.\n"
    "\n"
    "A TARGET is one of:\n"
    "  a callsign      W1, JA1ABC, KL7/W1AW: the record with exactly that callsign, else\n"
    "                  the first whose callsign begins with it (as talvoren's search),\n"
    "                  else through cty.dat the record of its country, else the country's\n"
    "                  position in cty.dat\n"
    "  a locator       CN87, CN87ts, CN87ts52: the centre of the Maidenhead square (a record\n"
    "                  with exactly that callsign, or a whole call of cty.dat such as\n"
    "                  KG44WW, comes first)\n"
    "  coordinates     47.6N 122.33W, 33.87S,151.21E, 47 36 N 122 20 W, \"N51.5 W0.12\":\n"
    "                  degrees, or degrees and minutes (and seconds), with hemisphere letters\n"
    "                  47.6 -122.33: two signed decimal numbers, latitude then longitude,\n"
    "                  North and EAST positive (unlike talvoren's forms, which count West\n"
    "                  positive); write forms that begin with a letter in quotes\n"
    "                  \"51,5N 0,12W\", \"51,5 -0,12\": a comma between digits is the decimal\n"
    "                  comma of a number without a point; write such coordinates in quotes\n"
    "A record's coordinates are taken in whole minutes, as talvoren's map takes them.\n"
    "\n"
    "  -u, --unit=UNIT   km or mi: the distance unit printed first (default mi)\n"
    "      --json        one JSON object per line and target: home, target, unit,\n"
    "                    short_path and long_path with bearing (degrees, null where\n"
    "                    every direction leads there), mi and km; longitudes East positive\n"
    "      --home=TARGET the home station, instead of HOMEQTH.DAT\n"
    "      --turn=PATH   sp or lp: turn the rotator that TALVOREN_ROTATOR names (as\n"
    "                    talvoren does) to the first target's short or long path and wait\n"
    "                    until it is there, at most 120 s; progress goes to standard error\n"
    "      --help        display this help and exit\n"
    "      --version     output version information and exit\n"
    "\n"
    "Exit status: 0 when every target was found (and the rotator arrived), 1 when some\n"
    "were not (each is named on standard error), there is no home station, the output\n"
    "cannot be written or the rotator did not arrive, 2 for a usage error.\n";

namespace {

bool is_number_word(const std::string& word) {
    return word.size() > 1 && word[0] == '-' &&
           (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

std::optional<distance_unit> unit_of(const std::string& text) {
    if (text == "mi") {
        return distance_unit::mi;
    }
    if (text == "km") {
        return distance_unit::km;
    }
    return std::nullopt;
}

}  // namespace

std::optional<qrb_options> parse_options(const std::vector<std::string>& args, std::string& error) {
    qrb_options options;
    std::vector<std::string> words;
    bool only_targets = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (only_targets || a.empty() || a[0] != '-' || a == "-" || is_number_word(a)) {
            words.push_back(a);
            continue;
        }
        // The value of an option: after '=', glued to -u, or the next argument.
        const auto value = [&](const std::string& name,
                               std::size_t glued) -> std::optional<std::string> {
            if (a.size() > glued) {
                return a.substr(glued + (a[glued] == '=' ? 1 : 0));
            }
            if (k + 1 < args.size()) {
                return args[++k];
            }
            error = "option '" + name + "' requires an argument";
            return std::nullopt;
        };
        if (a == "--") {
            only_targets = true;
        } else if (a == "--help") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (a.starts_with("-u") || a == "--unit" || a.starts_with("--unit=")) {
            const bool short_form = a.starts_with("-u");
            const auto text = value(short_form ? "-u" : "--unit", short_form ? 2 : 6);
            if (!text) {
                return std::nullopt;
            }
            const auto unit = unit_of(*text);
            if (!unit) {
                error = "invalid unit '" + *text + "' (km or mi)";
                return std::nullopt;
            }
            options.unit = *unit;
        } else if (a == "--turn" || a.starts_with("--turn=")) {
            const auto text = value("--turn", 6);
            if (!text) {
                return std::nullopt;
            }
            if (*text != "sp" && *text != "lp") {
                error = "invalid path '" + *text + "' for --turn (sp or lp)";
                return std::nullopt;
            }
            options.turn = *text == "sp" ? turn_path::short_path : turn_path::long_path;
        } else if (a == "--home" || a.starts_with("--home=")) {
            if (a == "--home" && k + 1 < args.size()) {
                // Coordinates may come as several words, as targets do.
                std::size_t at = k + 1;
                options.home = next_target(args, at);
                k = at - 1;
                continue;
            }
            const auto text = value("--home", 6);
            if (!text) {
                return std::nullopt;
            }
            options.home = *text;
        } else {
            error = "unrecognized option '" + a + "'";
            return std::nullopt;
        }
    }
    if (options.help || options.version) {
        return options;
    }
    options.targets = group_targets(words);
    if (options.targets.empty()) {
        error = "no TARGET given";
        return std::nullopt;
    }
    return options;
}
