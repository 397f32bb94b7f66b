// talvoren-map: the azimuthal great-circle wall map, printable at any size. It only reads
// the user's files (HOMEQTH.DAT, location.dat, cty.dat: db/data_folder.h says where they are
// found) and writes the one file it is asked for.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/cty.h"
#include "db/cty_file.h"
#include "db/data_folder.h"
#include "db/get_locations.h"
#include "db/home_station.h"
#include "db/targets.h"
#include "platform/host/file_handle.h"
#include "platform/host/file_rewrite.h"
#include "ui/state.h"
#include "wallmap/heading_list.h"
#include "wallmap/options.h"
#include "wallmap/wallmap.h"

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUse = 2;

// A failure is told in one line, and only the failure: warnings wait for a written map.
int complain(int status, const std::string& message) {
    std::fprintf(stderr, "talvoren-map: %s%s\n", message.c_str(),
                 status == kWrongUse ? " (talvoren-map --help lists the options)" : "");
    return status;
}

bool usable(double latitude_deg, double west_longitude_deg) {
    return std::isfinite(latitude_deg) && std::isfinite(west_longitude_deg) &&
           std::fabs(latitude_deg) <= 90.0 && std::fabs(west_longitude_deg) <= 180.0;
}

// How the map names a target: by the typed callsign when that is longer than the record
// standing for it (DL1ABC for DL's record), else by the record's callsign; a locator as it
// is written (CN87uo), coordinates as typed.
std::string target_label(const Station& target) {
    std::string label = target.text;
    for (std::size_t k = 0; k < label.size(); ++k) {
        const auto c = static_cast<unsigned char>(label[k]);
        const bool small = target.kind == TargetKind::locator && k >= 2;
        label[k] = static_cast<char>(small ? std::tolower(c) : std::toupper(c));
    }
    if (target.kind == TargetKind::coordinates) {
        return target.text;
    }
    if (target.kind == TargetKind::record && label.size() <= target.callsign.size()) {
        return target.callsign;
    }
    return label;
}

// SOURCE_DATE_EPOCH's moment, when it is set to one.
std::optional<std::int64_t> source_date_epoch() {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (*end == '\0' && seconds >= 0) {
            return seconds;
        }
    }
    return std::nullopt;
}

// The title block's date: --date, else SOURCE_DATE_EPOCH (for reproducible output), else
// today's local date.
std::string map_date(const MapOptions& options) {
    if (options.date) {
        return *options.date;
    }
    std::time_t when = std::time(nullptr);
    const std::optional<std::int64_t> epoch = source_date_epoch();
    const bool utc = epoch.has_value();
    if (epoch) {
        when = static_cast<std::time_t>(*epoch);
    }
    std::tm parts{};
    if (utc) {
        gmtime_r(&when, &parts);
    } else {
        localtime_r(&when, &parts);
    }
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &parts);
    return buffer;
}

// The grey line's moment: the one asked for, else SOURCE_DATE_EPOCH, else now.
std::int64_t greyline_time(const MapOptions& options) {
    if (options.greyline_time) {
        return *options.greyline_time;
    }
    if (const std::optional<std::int64_t> epoch = source_date_epoch()) {
        return *epoch;
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Why the beam-heading list cannot be made without the country file it lists.
std::string without_country_file(const CountryFile& country) {
    if (country.outcome == CtyRead::missing) {
        return "--list needs cty.dat, and there is none in this folder (folders tried: " +
               folder_list(country.tried) + ")";
    }
    if (country.outcome == CtyRead::damaged) {
        return "--list needs cty.dat, which is damaged (line " +
               std::to_string(country.error.line) + ": " + country.error.what + ")";
    }
    return "--list needs cty.dat, which cannot be read";
}

// The tallest picture cairo makes.
constexpr long kMaxImageRows = 32767;

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit fails the write, which is then told and its temporary removed,
    // rather than killing the program with a piece of the map left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string wrong_use;
    const std::optional<MapOptions> parsed =
        parse_options(std::vector<std::string>(argv + 1, argv + argc), &wrong_use);
    if (!parsed) {
        return complain(kWrongUse, wrong_use);
    }
    const MapOptions& options = *parsed;
    if (options.help) {
        std::fputs(kUsage, stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            return complain(kFailed,
                            "cannot write standard output: " + std::string(std::strerror(errno)));
        }
        return 0;
    }

    WallmapRequest request;
    request.paper = options.paper ? *options.paper
                                  : default_paper(std::getenv("LC_ALL"), std::getenv("LC_PAPER"),
                                                  std::getenv("LANG"));
    if (options.landscape) {
        std::swap(request.paper.width_mm, request.paper.height_mm);
    }
    request.format = options.format;
    request.radius_km = options.radius_km;
    request.mono = options.mono;
    request.greyline = options.greyline;
    if (options.greyline) {
        request.greyline_time = greyline_time(options);
    }
    request.png_width_px = options.size_px;
    request.unit = options.unit;
    request.grid = options.grid;
    request.borders = options.borders;
    request.date = map_date(options);

    const DataFiles files = find_data_files();
    const auto say = [&options](const std::string& line) {
        if (options.verbose) {
            std::fprintf(stderr, "talvoren-map: %s\n", line.c_str());
        }
    };
    say("folder " + files.folder);
    say(files.location_file.empty() ? with_location_folders("no location.dat in this folder", files)
                                    : "location.dat " + files.location_file);
    std::vector<std::string> warnings;
    bool have_locations = false;
    if (const FileHandle database = files.location_file.empty()
                                        ? FileHandle()
                                        : open_file(files.location_file.c_str(), "rb")) {
        have_locations = true;
        if (!load_locations(database.get())) {
            return complain(kFailed,
                            "cannot read location.dat: " + std::string(std::strerror(errno)));
        }
    } else {
        warnings.push_back(with_location_folders(
            options.list ? "no location.dat in this folder; the list aims at cty.dat's points"
                         : "no location.dat in this folder; the map shows no prefixes",
            files));
    }
    // By country, each country's first record names it.
    std::vector<std::string> countries;
    for (int k = 0; k < records; ++k) {
        const locations& record = destination[k];
        const auto field = [](const auto& chars) {
            return std::string(chars.data(), strnlen(chars.data(), chars.size()));
        };
        std::string label =
            options.labels == MapLabels::prefixes ? field(record.callsign) : field(record.country);
        if (!usable(record.latitude, record.longitude) || label.empty()) {
            continue;
        }
        if (options.labels == MapLabels::countries) {
            if (std::find(countries.begin(), countries.end(), label) != countries.end()) {
                continue;
            }
            countries.push_back(label);
        }
        request.prefixes.push_back({std::move(label), "", record.latitude, -record.longitude});
    }

    // cty.dat turns full callsigns into their records.
    CountryFile country = load_country_file(files);
    for (const CtyCopy& copy : country.passed) {
        warnings.push_back(passed_copy_text(copy));
    }
    if (country.outcome == CtyRead::damaged || country.outcome == CtyRead::unreadable) {
        warnings.push_back(
            "cty.dat cannot be used (" +
            (country.outcome == CtyRead::damaged ? country.error.what : std::string("unreadable")) +
            "); full callsigns are looked up in location.dat only");
    }
    say(country_file_text(country));
    if (country.table) {
        request.country_file = country_file_text(country);
    }
    const std::optional<CtyTable> cty = std::move(country.table);
    const TargetSources sources{destination.data(), records, cty ? &*cty : nullptr, have_locations,
                                cty.has_value()};

    // The same targets as talvoren-qrb's, resolved by its rules.
    std::optional<Station> home;
    if (options.home) {
        std::string reason;
        home = resolve_home(*options.home, sources, &reason);
        if (!home) {
            return complain(
                kWrongUse, "--home " + *options.home + ": " + with_location_folders(reason, files));
        }
    } else {
        locations record{};
        switch (read_home_station(record, files.home_file.c_str())) {
            case HomeRead::read:
                break;
            case HomeRead::missing:
                return complain(kFailed,
                                "no home station: HOMEQTH.DAT is not in this folder "
                                "(set it in talvoren, or give --home); folders tried: " +
                                    folder_list(files.home_tried));
            case HomeRead::short_file:
                return complain(kFailed, "HOMEQTH.DAT is damaged: shorter than a station record");
        }
        home = home_station_of(record);
    }
    if (!usable(home->latitude_deg, home->west_longitude_deg)) {
        return complain(kFailed, "the home station's coordinates are out of range");
    }
    // Given a home, the map is named as it names a target.
    request.title = options.title ? *options.title : options.home ? target_label(*home) : "";
    request.home = {home->callsign.empty() ? home->text : home->callsign,
                    home->city,
                    home->state,
                    home->country,
                    home->latitude_deg,
                    -home->west_longitude_deg};

    // The beam-heading list instead of the map: the entities of the cty.dat loaded above.
    std::optional<HeadingList> list;
    if (options.list) {
        if (!cty) {
            return complain(kFailed, without_country_file(country));
        }
        list = heading_list(*home, sources, options.by);
        const long rows =
            static_cast<long>(png_height(request)) * heading_page_count(request, *list);
        if (request.format == OutputFormat::png && rows > kMaxImageRows) {
            return complain(kWrongUse, "--size " + std::to_string(png_width(request)) +
                                           " makes the list " + std::to_string(rows) +
                                           " pixels tall, past the " +
                                           std::to_string(kMaxImageRows) + " a PNG can have");
        }
    }

    for (const std::string& to : options.to) {
        std::string reason;
        const std::optional<Station> target = resolve_target(to, sources, &reason);
        if (!target) {
            return complain(kWrongUse, "--to " + to + ": " + with_location_folders(reason, files));
        }
        request.targets.push_back({target_label(*target),
                                   target->place.empty() ? target->country : target->place,
                                   target->latitude_deg, -target->west_longitude_deg});
    }

    // Written beside the output, unnamed until complete, and renamed over it, so that neither
    // a failure nor a signal leaves a partial map behind; never written in place.
    platform::FileRewrite file(options.output.c_str(), platform::FileRewrite::Mode::output);
    if (!file.ready()) {
        return complain(kFailed, "cannot write " + options.output + ": " + std::strerror(errno));
    }
    const ByteSink sink = [&file](const unsigned char* data, std::size_t bytes) {
        return file.write(data, bytes);
    };
    const bool drawn =
        list ? render_heading_list(request, *list, sink) : render_wallmap(request, sink);
    const int error = errno;
    if (!file.commit(drawn)) {
        return complain(kFailed, "cannot write " + options.output + ": " +
                                     std::strerror(drawn ? errno : error));
    }
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "talvoren-map: %s\n", warning.c_str());
    }
    return 0;
}
