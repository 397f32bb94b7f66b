#include "map/greyline.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "geo/getpixel_location.h"
#include "geo/sun.h"
#include "geo/utc_time.h"
#include "platform/colors.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "ui/state.h"

namespace {

constexpr double kDegree = kPi / kHalfTurnDegrees;
// The centre's cosine of its distance from the subsolar point at the terminator.
const double kTerminatorCosine = std::cos(kSunriseZenithDegrees * kDegree);
constexpr int kHalfSide = NightMap::kSide / 2;

// The moment the last night was drawn for, which its sun times give too.
double shown_moment = 0.0;

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A pixel of the disc and its place on the earth as a unit vector (x to 0 N 0 E, z to the
// North Pole).
struct DiscPixel {
    std::int16_t column;
    std::int16_t row;
    float vx, vy, vz;
};

struct DiscKey {
    double latitude;
    double longitude;
    int xc;
    int yc;
    bool operator==(const DiscKey& other) const {
        return std::memcmp(this, &other, sizeof other) == 0;
    }
};

// Every pixel within the disc taken back to the earth: its middle lies at the distance and
// bearing from home that the projection gives it.
std::vector<DiscPixel> disc_pixels(const DiscKey& key) {
    const double phi = key.latitude * kDegree;
    const double lambda = -key.longitude * kDegree;
    const std::array<double, 3> up = {std::cos(phi) * std::cos(lambda),
                                      std::cos(phi) * std::sin(lambda), std::sin(phi)};
    const std::array<double, 3> north = {-std::sin(phi) * std::cos(lambda),
                                         -std::sin(phi) * std::sin(lambda), std::cos(phi)};
    const std::array<double, 3> east = {-std::sin(lambda), std::cos(lambda), 0.0};
    std::vector<DiscPixel> pixels;
    for (int row = 0; row < NightMap::kSide; ++row) {
        for (int column = 0; column < NightMap::kSide; ++column) {
            const double dx = column - kHalfSide + 0.5;
            const double dy = kHalfSide - row - 0.5;
            const double r = std::hypot(dx, dy);
            if (r >= kMapRadius) {
                continue;
            }
            const double d = r * kPi / kMapRadius;
            const double c = std::atan2(dx, dy);
            const double along = std::sin(d);
            std::array<float, 3> v{};
            for (std::size_t i = 0; i < v.size(); ++i) {
                v[i] = static_cast<float>(std::cos(d) * up[i] +
                                          along * (std::cos(c) * north[i] + std::sin(c) * east[i]));
            }
            pixels.push_back({static_cast<std::int16_t>(column), static_cast<std::int16_t>(row),
                              v[0], v[1], v[2]});
        }
    }
    return pixels;
}

void set_title_time(double unix_seconds) {
    const auto clock = utc_clock(static_cast<std::int64_t>(std::floor(unix_seconds)));
    platform::set_title_status(platform::TitlePart::grey_line,
                               std::string("grey line ") + clock.data() + "Z");
}

std::string sun_span(const char* label, const locations& place, double unix_seconds) {
    const SunDay day = sun_day(place.latitude, -place.longitude, utc_day(unix_seconds));
    for (const SunEvent& event : {day.sunrise, day.sunset}) {
        if (event.verdict == SunVerdict::polar_day) {
            return std::string(label) + " polar day";
        }
        if (event.verdict == SunVerdict::polar_night) {
            return std::string(label) + " polar night";
        }
    }
    const auto rise = utc_clock(static_cast<std::int64_t>(std::floor(day.sunrise.unix_seconds)));
    const auto set = utc_clock(static_cast<std::int64_t>(std::floor(day.sunset.unix_seconds)));
    return std::string(label) + " " + rise.data() + "-" + set.data() + "Z";
}

}  // namespace

GreylineSetting greyline_setting() {
    const char* setting = std::getenv("TALVOREN_GREYLINE");
    const std::string_view text = setting != nullptr ? setting : "";
    if (text.empty()) {
        return {};
    }
    if (text == "1") {
        return {true, true, 0, {}};
    }
    if (const std::optional<std::int64_t> time = parse_utc_time(text)) {
        return {true, false, *time, {}};
    }
    return {
        false, false, 0,
        "TALVOREN_GREYLINE needs 1 or a UTC time such as 2027-06-21T12:00Z, not " + quoted(text)};
}

void greyline_start() {
    const GreylineSetting setting = greyline_setting();
    if (!setting.error.empty()) {
        platform::set_title_status(platform::TitlePart::grey_line,
                                   "grey line: off (" + setting.error + ")");
    } else if (setting.on && !setting.now) {
        set_title_time(static_cast<double>(setting.time));
    }
}

std::string greyline_note() {
    const std::string error = greyline_setting().error;
    return error.empty() ? error : "grey line: off, " + error;
}

PixelLight NightMap::at(int x, int y) const {
    const int column = x - left;
    const int row = y - top;
    if (column < 0 || row < 0 || column >= kSide || row >= kSide) {
        return PixelLight::outside;
    }
    return light[static_cast<std::size_t>(row * kSide + column)];
}

const NightMap& night_map(double unix_seconds) {
    static DiscKey disc_key{};
    static bool disc_known = false;
    static std::vector<DiscPixel> disc;
    static NightMap map;
    static double map_moment = 0.0;
    static bool map_known = false;

    const DiscKey key = {qth.latitude, qth.longitude, xcenter, ycenter};
    if (!disc_known || !(key == disc_key)) {
        disc = disc_pixels(key);
        disc_key = key;
        disc_known = true;
        map_known = false;
    }
    if (map_known && std::memcmp(&map_moment, &unix_seconds, sizeof unix_seconds) == 0) {
        return map;
    }
    const SubsolarPoint sun = subsolar_point(unix_seconds);
    const double phi = sun.latitude * kDegree;
    const double lambda = sun.longitude * kDegree;
    const auto sx = static_cast<float>(std::cos(phi) * std::cos(lambda));
    const auto sy = static_cast<float>(std::cos(phi) * std::sin(lambda));
    const auto sz = static_cast<float>(std::sin(phi));
    const auto threshold = static_cast<float>(kTerminatorCosine);

    map.left = xcenter - kHalfSide;
    map.top = ycenter - kHalfSide;
    map.light.assign(static_cast<std::size_t>(NightMap::kSide) * NightMap::kSide,
                     PixelLight::outside);
    for (const DiscPixel& p : disc) {
        const bool night = p.vx * sx + p.vy * sy + p.vz * sz < threshold;
        map.light[static_cast<std::size_t>(p.row * NightMap::kSide + p.column)] =
            night ? PixelLight::night : PixelLight::day;
    }
    // The terminator: the night's pixels beside a day pixel, one line along the edge.
    const auto index = [](int column, int row) {
        return static_cast<std::size_t>(row * NightMap::kSide + column);
    };
    for (const DiscPixel& p : disc) {
        PixelLight& here = map.light[index(p.column, p.row)];
        if (here != PixelLight::night) {
            continue;
        }
        constexpr std::array<std::array<int, 2>, 4> sides = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
        for (const auto& side : sides) {
            const int column = p.column + side[0];
            const int row = p.row + side[1];
            if (column >= 0 && row >= 0 && column < NightMap::kSide && row < NightMap::kSide &&
                map.light[index(column, row)] == PixelLight::day) {
                here = PixelLight::terminator;
                break;
            }
        }
    }
    map_moment = unix_seconds;
    map_known = true;
    return map;
}

void shade_night(const NightMap& map) {
    for (int row = 0; row < NightMap::kSide; ++row) {
        const int y = map.top + row;
        for (int column = 0; column < NightMap::kSide; ++column) {
            const PixelLight light =
                map.light[static_cast<std::size_t>(row * NightMap::kSide + column)];
            if (light != PixelLight::night && light != PixelLight::terminator) {
                continue;
            }
            const int x = map.left + column;
            const int color = platform::getpixel(x, y);
            if (color != platform::kBrown && color != platform::kBlue) {
                continue;
            }
            if (light == PixelLight::terminator) {
                platform::putpixel(x, y, kTerminatorColor);
            } else if ((x + y) % 2 == 0) {
                platform::putpixel(x, y, platform::kBlack);
            }
        }
    }
}

void draw_night() {
    const GreylineSetting setting = greyline_setting();
    if (!setting.on) {
        return;
    }
    shown_moment =
        setting.now ? static_cast<double>(std::time(nullptr)) : static_cast<double>(setting.time);
    shade_night(night_map(shown_moment));
    set_title_time(shown_moment);
}

std::array<std::string, 2> sun_rows(const locations& home, const locations& there,
                                    double unix_seconds) {
    return {sun_span("Sun here", home, unix_seconds), sun_span("there", there, unix_seconds)};
}

void draw_sun_times() {
    if (!greyline_setting().on) {
        return;
    }
    const std::array<std::string, 2> rows =
        sun_rows(qth, destination[static_cast<std::size_t>(selected)], shown_moment);
    platform::setcolor(platform::kLightGrey);
    platform::settextstyle(0, 0, 1);
    platform::settextjustify(1, 1);
    platform::outtextxy(530, 296, rows[0].c_str());
    platform::outtextxy(530, 306, rows[1].c_str());
}
