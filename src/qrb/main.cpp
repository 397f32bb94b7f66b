// talvoren-qrb: bearings and distances for scripts and loggers, from the program's own
// data files and computation. It only reads.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "db/cty_file.h"
#include "db/cty_version.h"
#include "db/data_folder.h"
#include "db/get_locations.h"
#include "db/home_station.h"
#include "db/paths.h"
#include "db/targets.h"
#include "platform/host/file_handle.h"
#include "qrb/follow_mode.h"
#include "qrb/options.h"
#include "qrb/report.h"
#include "qrb/sun_report.h"
#include "qrb/turn.h"
#include "ui/state.h"

namespace {

constexpr int kAllFound = 0;
constexpr int kSomeNotFound = 1;
constexpr int kUsage = 2;

void complain(const std::string& message) {
    std::fprintf(stderr, "talvoren-qrb: %s\n", message.c_str());
}

// Everything written to standard output reached it; else says so.
bool output_written() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        complain("cannot write the output");
        return false;
    }
    return true;
}

bool usable_position(double latitude_deg, double west_longitude_deg) {
    return std::isfinite(latitude_deg) && std::isfinite(west_longitude_deg) &&
           std::fabs(latitude_deg) <= 90.0 && std::fabs(west_longitude_deg) <= 180.0;
}

// Newer copies of cty.dat that could not be used, one line each.
void tell_passed_copies(const CountryFile& country) {
    for (const CtyCopy& copy : country.passed) {
        complain(passed_copy_text(copy));
    }
}

std::optional<Station> home_of(const QrbOptions& options, const TargetSources& sources,
                               const DataFiles& files) {
    if (options.home) {
        std::string reason;
        auto home = resolve_home(*options.home, sources, &reason);
        if (!home) {
            complain("home station '" + *options.home +
                     "': " + with_location_folders(reason, files));
            return std::nullopt;
        }
        if (!usable_position(home->latitude_deg, home->west_longitude_deg)) {
            complain("home station '" + *options.home + "': its record's coordinates are damaged");
            return std::nullopt;
        }
        return home;
    }
    locations home{};
    switch (read_home_station(home, files.home_file.c_str())) {
        case HomeRead::missing:
            complain(std::string("no home station: cannot open ") + kHomeFile +
                     " in this folder (run talvoren once to set it, or give --home TARGET); "
                     "folders tried: " +
                     folder_list(files.home_tried));
            return std::nullopt;
        case HomeRead::short_file:
            complain(
                std::string(kHomeFile) +
                " is damaged: shorter than one record (set the home station again in talvoren, "
                "or give --home TARGET)");
            return std::nullopt;
        case HomeRead::read:
            break;
    }
    if (!usable_position(home.latitude, home.longitude)) {
        complain(std::string(kHomeFile) +
                 " is damaged: its coordinates are out of range (set the home station again in "
                 "talvoren, or give --home TARGET)");
        return std::nullopt;
    }
    return home_station_of(home);
}

bool uses_country_file(const QrbOptions& options) {
    // A followed station's call is resolved as a typed one is.
    if (options.follow) {
        return true;
    }
    if (options.home && may_need_country_file(*options.home)) {
        return true;
    }
    return std::any_of(options.targets.begin(), options.targets.end(),
                       [](const std::string& t) { return may_need_country_file(t); });
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = parse_options(args, &error);
    if (!options) {
        complain(error);
        std::fprintf(stderr, "Try 'talvoren-qrb --help' for more information.\n");
        return kUsage;
    }
    if (options->help) {
        std::fputs(kQrbHelp, stdout);
        return output_written() ? kAllFound : kSomeNotFound;
    }
    const DataFiles files = find_data_files();
    if (options->version) {
        const CountryFile country = load_country_file(files);
        tell_passed_copies(country);
        std::printf("talvoren-qrb (Talvoren) %s\n%s\n", TALVOREN_VERSION,
                    country_file_text(country).c_str());
        return output_written() ? kAllFound : kSomeNotFound;
    }
    if (options->verbose) {
        complain("folder " + files.folder);
        complain(files.location_file.empty()
                     ? with_location_folders("no location.dat in this folder", files)
                     : "location.dat " + files.location_file);
    }

    bool have_locations = false;
    const FileHandle file =
        files.location_file.empty() ? FileHandle() : open_file(files.location_file.c_str(), "rb");
    if (file) {
        have_locations = true;
        if (!load_locations(file.get())) {
            complain("location.dat cannot be read past record " + std::to_string(records) +
                     "; callsigns are looked up in the records before it");
        }
    }
    // Coordinates alone never need the country file, so such a run does not read it.
    std::optional<CtyTable> cty;
    HomeFiles home_files{files.folder, std::nullopt};
    if (uses_country_file(*options)) {
        CountryFile country = load_country_file(files);
        tell_passed_copies(country);
        if (country.outcome == CtyRead::damaged) {
            complain("cty.dat is damaged (line " + std::to_string(country.error.line) + ": " +
                     country.error.what + "); full callsigns are looked up in location.dat only");
        } else if (country.outcome == CtyRead::unreadable) {
            complain("cty.dat cannot be read; full callsigns are looked up in location.dat only");
        }
        if (options->verbose) {
            complain(country_file_text(country));
        }
        if (country.table && country.version) {
            home_files.cty_version = cty_version_text(*country.version);
        }
        cty = std::move(country.table);
    } else if (options->verbose) {
        complain("cty.dat not read: no target needs it");
    }
    const TargetSources sources{destination.data(), records, cty ? &*cty : nullptr, have_locations,
                                cty.has_value()};

    const auto home = home_of(*options, sources, files);
    if (!home) {
        return kSomeNotFound;
    }
    if (options->follow) {
        return run_follow(*options, {&*home, &sources, &files, home_files, options->unit,
                                     options->json, options->zones});
    }
    const std::time_t now = options->at ? *options->at : report_now();
    if (options->sun && !options->json) {
        std::printf("%s\n", home_sun_line(*home, now).c_str());
    }
    int status = kAllFound;
    std::optional<Paths> first;  // of the first target, which --turn aims at
    for (const std::string& text : options->targets) {
        const bool is_first = &text == &options->targets.front();
        std::string reason;
        const auto target = resolve_target(text, sources, &reason);
        if (!target) {
            complain("'" + text + "': " + with_location_folders(reason, files));
            status = kSomeNotFound;
            continue;
        }
        const Paths p = paths_between(*home, *target);
        if (is_first) {
            first = p;
        }
        const std::string line = options->json
                                     ? json_line(*home, *target, p, options->unit, home_files, now,
                                                 options->sun ? std::optional(now) : std::nullopt)
                                     : text_line(*target, p, options->unit) +
                                           (options->zones ? zones_text(*target, now) : "") +
                                           (options->sun ? sun_text(*target, now) : "");
        std::printf("%s\n", line.c_str());
    }
    if (!output_written()) {
        return kSomeNotFound;
    }
    if (options->turn != TurnPath::none) {
        if (!first) {
            complain("--turn: the first target was not found, the rotator stays where it is");
            return kSomeNotFound;
        }
        const Path& aim =
            options->turn == TurnPath::long_path ? first->long_path : first->short_path;
        if (!aim.has_bearing) {
            complain(
                "--turn: every direction leads to the first target, the rotator stays where it is");
            return kSomeNotFound;
        }
        const std::string failure = turn_rotator(std::getenv("TALVOREN_ROTATOR"), aim.bearing_deg,
                                                 kTurnTimeout, stderr, isatty(STDERR_FILENO) == 1);
        if (!failure.empty()) {
            complain("--turn: " + failure);
            return kSomeNotFound;
        }
    }
    return status;
}
