// The title block under the map: the home station, the scale, and the short and long paths
// to the targets.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <string>

#include "geo/azimuthal.h"
#include "geo/locator.h"
#include "geo/utc_time.h"
#include "wallmap/drawing.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kHalfCircleKm = 180.0 * kKmPerDegree;

std::string coordinates_text(double latitude, double longitude_east) {
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.2f\u00B0 %c   %.2f\u00B0 %c",
                  std::fabs(latitude), latitude < 0 ? 'S' : 'N', std::fabs(longitude_east),
                  longitude_east < 0 ? 'W' : 'E');
    return buffer.data();
}

std::string path_text(double bearing_deg, double km, MapUnit unit) {
    return format_number(std::fmod(std::round(bearing_deg) + 360.0, 360.0), 0) + "\u00B0   " +
           format_number(km / unit_km(unit), 0) + " " + unit_name(unit);
}

// A map's scale to three figures, its thousands set apart: 165,300,000.
std::string scale_number(double scale) {
    const double step = std::pow(10.0, std::max(0.0, std::floor(std::log10(scale)) - 3.0));
    std::string digits = format_number(std::round(scale / step) * step, 0);
    for (int k = static_cast<int>(digits.size()) - 3; k > 0; k -= 3) {
        digits.insert(static_cast<std::size_t>(k), ",");
    }
    return digits;
}

// "2027-06-21 12:00 UTC".
std::string utc_moment(std::int64_t unix_seconds) {
    const std::time_t when = static_cast<std::time_t>(unix_seconds);
    std::tm parts{};
    gmtime_r(&when, &parts);
    std::array<char, 16> date{};
    std::strftime(date.data(), date.size(), "%Y-%m-%d", &parts);
    return std::string(date.data()) + " " + utc_clock(unix_seconds).data() + " UTC";
}

}  // namespace

double paint_home_lines(cairo_t* cr, const MapHome& home, double left, double top, double unit,
                        const std::string& title) {
    double y = top + 4.6 * unit;
    set_font(cr, 4.2 * unit, true);
    text_at(cr, left, y, !title.empty() ? title : home.callsign.empty() ? "Home" : home.callsign);

    std::string place = home.city;
    for (const std::string* part : {&home.state, &home.country}) {
        if (!part->empty()) {
            place += (place.empty() ? "" : ", ") + *part;
        }
    }
    y += 3.2 * unit;
    set_font(cr, 1.9 * unit);
    if (!place.empty()) {
        text_at(cr, left, y, place);
        y += 2.7 * unit;
    }
    const std::array<char, 7> locator = locator_of(home.latitude, -home.longitude_east);
    set_font(cr, 1.6 * unit);
    text_at(cr, left, y,
            "Locator " + std::string(locator.data()) + "     " +
                coordinates_text(home.latitude, home.longitude_east));
    return y;
}

void paint_title_block(cairo_t* cr, const WallmapRequest& request, const Layout& l) {
    const MapHome& home = request.home;
    const double unit = l.title_unit;  // text sizes grow with the page
    const double left = l.title_left, right = l.title_right;

    set_color(cr, kInk);
    cairo_set_line_width(cr, 0.3);
    cairo_move_to(cr, left, l.title_top);
    cairo_line_to(cr, right, l.title_top);
    cairo_stroke(cr);

    double y = paint_home_lines(cr, home, left, l.title_top, unit, request.title);
    y += 2.5 * unit;
    set_font(cr, 1.3 * unit);
    text_at(cr, left, y,
            "Great-circle map, azimuthal equidistant, centred on home   " + request.date);
    if (request.radius_km > 0.0) {
        y += 2.1 * unit;
        text_at(cr, left, y,
                "To " + format_number(rim_km(request) / unit_km(request.unit), 0) + " " +
                    unit_name(request.unit) + " from home");
    }
    if (request.greyline) {
        y += 2.1 * unit;
        text_at(cr, left, y, "Night and grey line at " + utc_moment(request.greyline_time));
    }

    // The scale, true along every line from home; beside a landscape map under the lines
    // above, having no room at their side.
    const double bar_units = ring_step_units(request);
    const double segment = bar_units * unit_km(request.unit) / km_per_mm(l, request);
    const double bar_left = right - 4.0 * segment;
    double sy = (l.landscape ? y + 2.0 * unit : l.title_top) + 4.0 * unit;
    set_font(cr, 1.3 * unit);
    text_right(cr, right, sy,
               "Scale 1:" + scale_number(km_per_mm(l, request) * 1e6) + " along lines from home");
    sy += 1.5 * unit;
    cairo_set_line_width(cr, 0.2);
    for (int k = 0; k < 4; ++k) {
        cairo_rectangle(cr, bar_left + k * segment, sy, segment, 0.8 * unit);
        set_color(cr, k % 2 == 0 ? kInk : kPaper);
        cairo_fill_preserve(cr);
        set_color(cr, kInk);
        cairo_stroke(cr);
    }
    set_font(cr, 1.1 * unit);
    for (int k = 0; k <= 4; ++k) {
        const std::string t = format_number(k * bar_units, 0);
        const double w = measure(cr, t).width;
        text_at(cr, bar_left + k * segment - w / 2.0, sy + 2.3 * unit, t);
    }
    text_at(cr, right + 0.6 * unit, sy + 0.75 * unit, unit_name(request.unit));
    sy += 4.6 * unit;
    text_right(cr, right, sy,
               "Range rings every " + format_number(bar_units, 0) + " " + unit_name(request.unit) +
                   "; bearings from true North");

    // Short and long path to each target, as many as the block has room for.
    y = std::max(y, sy) + 4.5 * unit;
    const double bottom = l.height - l.margin - 3.0 * unit;
    const AzimuthalView view = view_from(home.latitude, home.longitude_east);
    if (!request.targets.empty() && y < bottom) {
        const std::array<double, 3> columns{left, left + 0.3 * (right - left),
                                            left + 0.6 * (right - left)};
        set_font(cr, 1.3 * unit, true);
        text_at(cr, columns[0], y, "Station");
        text_at(cr, columns[1], y, "Short path");
        text_at(cr, columns[2], y, "Long path");
        set_font(cr, 1.3 * unit);
        for (const MapPlace& target : request.targets) {
            y += 2.1 * unit;
            if (y > bottom) {
                break;
            }
            const PolarPosition where =
                look_at(view, to_unit_vector(target.latitude, target.longitude_east));
            const double bearing = where.bearing_rad / kDegree;
            const double km = where.angle_rad / kDegree * kKmPerDegree;
            text_at(cr, columns[0], y,
                    target.detail.empty() ? target.label : target.label + "  " + target.detail);
            text_at(cr, columns[1], y, path_text(bearing, km, request.unit));
            text_at(cr, columns[2], y,
                    path_text(bearing + 180.0, 2.0 * kHalfCircleKm - km, request.unit));
        }
    }

    set_font(cr, 0.95 * unit);
    if (!request.country_file.empty()) {
        // Above the credits, below the last row of paths.
        text_right(cr, right, l.height - l.margin - 1.5 * unit,
                   "Country file " + request.country_file);
    }
    text_right(cr, right, l.height - l.margin,
               "Land and borders: Natural Earth 1:50m (public domain). Made with Talvoren.");
}
