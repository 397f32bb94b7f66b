#include "wallmap/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include "geo/getpixel_location.h"
#include "geo/units.h"
#include "geo/utc_time.h"

namespace {

constexpr std::array<PaperSize, 7> kPapers = {{
    {"a4", 210.0, 297.0},
    {"a3", 297.0, 420.0},
    {"a2", 420.0, 594.0},
    {"letter", 215.9, 279.4},
    {"tabloid", 279.4, 431.8},
    {"a1", 594.0, 841.0},
    {"a0", 841.0, 1189.0},
}};

constexpr int kMaxPngPixels = 20000;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<OutputFormat> format_of(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::nullopt;
    }
    const std::string ext = lower(path.substr(dot + 1));
    if (ext == "pdf") {
        return OutputFormat::pdf;
    }
    if (ext == "svg") {
        return OutputFormat::svg;
    }
    if (ext == "png") {
        return OutputFormat::png;
    }
    if (ext == "txt") {
        return OutputFormat::txt;
    }
    if (ext == "csv") {
        return OutputFormat::csv;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PaperSize> paper_by_name(std::string_view name) {
    const std::string wanted = lower(name);
    for (const PaperSize& paper : kPapers) {
        if (wanted == paper.name) {
            return paper;
        }
    }
    return std::nullopt;
}

PaperSize default_paper(const char* lc_all, const char* lc_paper, const char* lang) {
    const char* locale = nullptr;
    for (const char* candidate : {lc_all, lc_paper, lang}) {
        if (candidate != nullptr && *candidate != '\0') {
            locale = candidate;
            break;
        }
    }
    if (locale != nullptr) {
        // language_TERRITORY.codeset@modifier
        const std::string_view text(locale);
        const std::size_t underscore = text.find('_');
        if (underscore != std::string_view::npos && text.size() >= underscore + 3) {
            const std::string_view territory = text.substr(underscore + 1, 2);
            for (const char* letter :
                 {"US", "CA", "MX", "PH", "CL", "CO", "VE", "PR", "GT", "CR"}) {
                if (territory == letter) {
                    return kPapers[3];
                }
            }
        }
    }
    return kPapers[0];
}

std::optional<double> radius_km_of(std::string_view text) {
    const std::string t = lower(text);
    double factor = 0.0;
    std::string_view number(t);
    if (number.ends_with("km")) {
        factor = 1.0;
    } else if (number.ends_with("mi")) {
        factor = kKilometresPerMile;
    } else {
        return std::nullopt;
    }
    number.remove_suffix(2);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc{} || end != number.data() + number.size()) {
        return std::nullopt;
    }
    const double km = value * factor;
    // Half the circumference of the product's earth reaches the antipode.
    if (!(km >= 100.0 && km <= 180.0 * kMilesPerDegree * kKilometresPerMile)) {
        return std::nullopt;
    }
    return km;
}

bool valid_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    const auto number = [&](std::size_t from, std::size_t length, int& value) {
        for (std::size_t k = from; k < from + length; ++k) {
            if (text[k] < '0' || text[k] > '9') {
                return false;
            }
        }
        std::from_chars(text.data() + from, text.data() + from + length, value);
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || month < 1 ||
        month > 12 || day < 1) {
        return false;
    }
    constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::optional<MapOptions> parse_options(const std::vector<std::string>& args, std::string* error) {
    MapOptions o;
    bool by_given = false, unit_given = false, paper_given = false, labels_given = false;
    const auto fail = [&](std::string message) -> std::optional<MapOptions> {
        *error = std::move(message);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --name=value stands for --name value.
        std::string arg = args[i];
        std::optional<std::string> attached;
        if (const std::size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string::npos) {
            attached = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const auto value = [&]() -> const std::string* {
            if (attached) {
                return &*attached;
            }
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        const bool flag = arg == "-h" || arg == "--help" || arg == "--grid" || arg == "--borders" ||
                          arg == "--list" || arg == "--verbose" || arg == "--landscape" ||
                          arg == "--mono";
        if (flag && attached) {
            return fail("unknown option " + args[i]);
        }
        if (arg == "--greyline") {
            // The moment is optional: a following argument that is one is taken.
            o.greyline = true;
            if (attached) {
                o.greyline_time = parse_utc_time(*attached);
                if (!o.greyline_time) {
                    return fail("--greyline takes a UTC time written like 2027-06-21T12:00Z, not " +
                                *attached);
                }
            } else if (i + 1 < args.size()) {
                if (const std::optional<std::int64_t> when = parse_utc_time(args[i + 1])) {
                    o.greyline_time = when;
                    ++i;
                }
            }
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            return o;
        }
        if (arg == "--grid") {
            o.grid = true;
        } else if (arg == "--borders") {
            o.borders = true;
        } else if (arg == "--list") {
            o.list = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--landscape") {
            o.landscape = true;
        } else if (arg == "--mono") {
            o.mono = true;
        } else if (arg == "--paper" || arg == "--size" || arg == "-u" || arg == "--units" ||
                   arg == "--unit" || arg == "--home" || arg == "--to" || arg == "--date" ||
                   arg == "--by" || arg == "--title" || arg == "--radius" || arg == "--labels") {
            const std::string* v = value();
            if (v == nullptr) {
                return fail(arg + " needs a value");
            }
            if (arg == "--by") {
                by_given = true;
                const std::string by = lower(*v);
                if (by != "prefix" && by != "bearing") {
                    return fail("--by takes prefix or bearing, not " + *v);
                }
                o.by = by == "prefix" ? HeadingOrder::prefix : HeadingOrder::bearing;
            } else if (arg == "--title") {
                o.title = *v;
            } else if (arg == "--radius") {
                const std::optional<double> km = radius_km_of(*v);
                if (!km) {
                    return fail(
                        "--radius takes a distance of 100 km to half the earth, "
                        "written like 3000km or 1900mi, not " +
                        *v);
                }
                o.radius_km = *km;
            } else if (arg == "--labels") {
                labels_given = true;
                const std::string labels = lower(*v);
                if (labels != "prefixes" && labels != "countries") {
                    return fail("--labels takes prefixes or countries, not " + *v);
                }
                o.labels = labels == "prefixes" ? MapLabels::prefixes : MapLabels::countries;
            } else if (arg == "--paper") {
                paper_given = true;
                o.paper = paper_by_name(*v);
                if (!o.paper) {
                    return fail("unknown paper " + *v + " (a4, a3, a2, a1, a0, letter or tabloid)");
                }
            } else if (arg == "--size") {
                int px = 0;
                const auto [end, error] = std::from_chars(v->data(), v->data() + v->size(), px);
                if (error != std::errc{} || end != v->data() + v->size() || px < 100 ||
                    px > kMaxPngPixels) {
                    return fail("--size takes a width of 100 to 20000 pixels, not " + *v);
                }
                o.size_px = px;
            } else if (arg == "-u" || arg == "--units" || arg == "--unit") {
                unit_given = true;
                const std::string unit = lower(*v);
                if (unit != "km" && unit != "mi") {
                    return fail("unknown unit " + *v + " (km or mi)");
                }
                o.unit = unit == "km" ? MapUnit::km : MapUnit::mi;
            } else if (arg == "--home") {
                o.home = *v;
            } else if (arg == "--to") {
                o.to.push_back(*v);
            } else {
                if (!valid_date(*v)) {
                    return fail("--date takes a date written YYYY-MM-DD, not " + *v);
                }
                o.date = *v;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (!o.output.empty()) {
            return fail("one OUTPUT only, not " + o.output + " and " + arg);
        } else {
            o.output = arg;
        }
    }
    if (o.output.empty()) {
        return fail("no OUTPUT file named");
    }
    const std::optional<OutputFormat> format = format_of(o.output);
    const bool text = format == OutputFormat::txt || format == OutputFormat::csv;
    if (!format || (text && !o.list)) {
        return fail(o.list ? "OUTPUT must end in .pdf, .svg, .png, .txt or .csv: " + o.output
                           : "OUTPUT must end in .pdf, .svg or .png: " + o.output +
                                 (text ? " (.txt and .csv are for --list)" : ""));
    }
    o.format = *format;
    if (o.size_px != 0 && o.format != OutputFormat::png) {
        return fail("--size is for PNG output only");
    }
    if (by_given && !o.list) {
        return fail("--by is for --list only");
    }
    if (o.list && (!o.to.empty() || o.grid || o.borders || unit_given)) {
        return fail("--to, --grid, --borders and -u are for the map, not for --list");
    }
    if (o.list && (o.title || o.radius_km > 0.0 || labels_given || o.mono)) {
        return fail("--title, --radius, --labels and --mono are for the map, not for --list");
    }
    if (o.list && o.greyline) {
        return fail("--greyline is for the map, not for --list");
    }
    if (paper_given && text) {
        return fail("--paper is for PDF, SVG and PNG output only");
    }
    if (o.landscape && text) {
        return fail("--landscape is for PDF, SVG and PNG output only");
    }
    return o;
}
