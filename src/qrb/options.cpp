#include "qrb/options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cluster/bands.h"
#include "db/targets.h"
#include "qrb/sun_report.h"

namespace {

bool is_number_word(const std::string& word) {
    return word.size() > 1 && word[0] == '-' &&
           (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

std::optional<DistanceUnit> unit_of(const std::string& text) {
    if (text == "mi") {
        return DistanceUnit::mi;
    }
    if (text == "km") {
        return DistanceUnit::km;
    }
    return std::nullopt;
}

// Seconds as --settle and --silence take them: a plain number, not negative, at most a day.
std::optional<double> seconds_of(const std::string& text) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value > 86400.0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<QrbOptions> parse_options(const std::vector<std::string>& args, std::string* error) {
    QrbOptions options;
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
            *error = "option '" + name + "' requires an argument";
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
        } else if (a == "--zones") {
            options.zones = true;
        } else if (a == "--sun") {
            options.sun = true;
        } else if (a == "--at" || a.starts_with("--at=")) {
            const auto text = value("--at", 4);
            if (!text) {
                return std::nullopt;
            }
            options.at = parse_utc_moment(*text);
            if (!options.at) {
                *error = "invalid time '" + *text + "' for --at (UTC, such as 2027-03-20T18:00Z)";
                return std::nullopt;
            }
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a.starts_with("-u") || a == "--unit" || a.starts_with("--unit=")) {
            const bool short_form = a.starts_with("-u");
            const auto text = value(short_form ? "-u" : "--unit", short_form ? 2 : 6);
            if (!text) {
                return std::nullopt;
            }
            const auto unit = unit_of(*text);
            if (!unit) {
                *error = "invalid unit '" + *text + "' (km or mi)";
                return std::nullopt;
            }
            options.unit = *unit;
        } else if (a == "--turn" || a.starts_with("--turn=")) {
            const auto text = value("--turn", 6);
            if (!text) {
                return std::nullopt;
            }
            if (*text != "sp" && *text != "lp") {
                *error = "invalid path '" + *text + "' for --turn (sp or lp)";
                return std::nullopt;
            }
            options.turn = *text == "sp" ? TurnPath::short_path : TurnPath::long_path;
        } else if (a == "--follow" || a.starts_with("--follow=")) {
            const auto text = value("--follow", 8);
            if (!text) {
                return std::nullopt;
            }
            options.follow = *text;
        } else if (a == "--settle" || a.starts_with("--settle=") || a == "--silence" ||
                   a.starts_with("--silence=")) {
            const bool settle = a.starts_with("--settle");
            const std::string name = settle ? "--settle" : "--silence";
            const auto text = value(name, name.size());
            if (!text) {
                return std::nullopt;
            }
            const auto seconds = seconds_of(*text);
            if (!seconds) {
                *error = "invalid time '" + *text + "' for " + name + " (seconds, such as 1.5)";
                return std::nullopt;
            }
            (settle ? options.settle_s : options.silence_s) = *seconds;
        } else if (a == "--call" || a.starts_with("--call=")) {
            const auto text = value("--call", 6);
            if (!text) {
                return std::nullopt;
            }
            options.call = *text;
        } else if (a == "--band" || a.starts_with("--band=")) {
            const auto text = value("--band", 6);
            if (!text) {
                return std::nullopt;
            }
            if (!cluster::band_named(*text)) {
                *error = "invalid band '" + *text + "' for --band (such as 20m, 2m or 70cm)";
                return std::nullopt;
            }
            options.bands.push_back(*text);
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
            *error = "unrecognized option '" + a + "'";
            return std::nullopt;
        }
    }
    if (options.help || options.version) {
        return options;
    }
    options.targets = group_targets(words);
    const bool follow_only =
        options.settle_s || options.silence_s || options.call || !options.bands.empty();
    if (options.follow) {
        if (!options.targets.empty()) {
            *error = "--follow takes no TARGET";
            return std::nullopt;
        }
        return options;
    }
    if (follow_only) {
        *error = "--settle, --silence, --call and --band go with --follow";
        return std::nullopt;
    }
    if (options.targets.empty()) {
        *error = "no TARGET given";
        return std::nullopt;
    }
    return options;
}
