// The night side on the wall map: the shade, the terminator, the civil-twilight line and the
// point where the sun stands overhead.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geo/azimuthal.h"
#include "geo/sun.h"
#include "wallmap/drawing.h"

namespace {

constexpr double kDegree = kPi / 180.0;
// Cells of the night mask; finer than a 150 dpi pixel, so that the shade's edge is the line's.
constexpr double kMaskCellMm = 0.15;

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The circle of points at a distance from the subsolar point as page polylines, broken where
// consecutive points jump across the map: there the circle passes behind the rim near the
// antipode.
std::vector<PageLine> sun_circle(const MapFrame& frame, const UnitVector& sun, double degrees) {
    const GeoDegrees s = to_degrees(sun);
    const AzimuthalView from_sun = view_from(s.latitude, s.longitude_east);
    const double jump = 0.1 * frame.radius_mm();
    std::vector<PageLine> lines(1);
    PagePoint last{};
    for (int k = 0; k <= 1440; ++k) {
        const UnitVector p = point_at(from_sun, {degrees * kDegree, k * 2.0 * kPi / 1440});
        if (!frame.visible(p)) {
            if (!lines.back().empty()) {
                lines.emplace_back();
            }
            continue;
        }
        const PagePoint at = frame.place_point(p);
        if (!lines.back().empty() && std::hypot(at.x - last.x, at.y - last.y) > jump) {
            lines.emplace_back();
        }
        lines.back().push_back(at);
        last = at;
    }
    std::erase_if(lines, [](const PageLine& line) { return line.size() < 2; });
    return lines;
}

void stroke_lines(cairo_t* cr, const std::vector<PageLine>& lines) {
    for (const PageLine& line : lines) {
        cairo_move_to(cr, line.front().x, line.front().y);
        for (std::size_t k = 1; k < line.size(); ++k) {
            cairo_line_to(cr, line[k].x, line[k].y);
        }
    }
    cairo_stroke(cr);
}

}  // namespace

void paint_night(cairo_t* cr, const MapFrame& frame, const Layout& layout,
                 const WallmapRequest& request) {
    const SubsolarPoint sun = subsolar_point(static_cast<double>(request.greyline_time));
    // A cell is night when its centre lies beyond the terminator; its angle from the sun by
    // the spherical law of cosines, from the cell's and the sun's places seen from home.
    const PolarPosition s = look_at(frame.view(), to_unit_vector(sun.latitude, sun.longitude));
    const double cos_s = std::cos(s.angle_rad), sin_s = std::sin(s.angle_rad);
    const double limit = std::cos(kSunriseZenithDegrees * kDegree);
    const int cells = static_cast<int>(std::ceil(2.0 * layout.radius / kMaskCellMm)) + 2;
    const double left = layout.centre.x - 0.5 * cells * kMaskCellMm;
    const double top = layout.centre.y - 0.5 * cells * kMaskCellMm;
    const SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, cells, cells),
                          &cairo_surface_destroy);
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    cairo_surface_flush(mask.get());
    unsigned char* data = cairo_image_surface_get_data(mask.get());
    const int stride = cairo_image_surface_get_stride(mask.get());
    for (int row = 0; row < cells; ++row) {
        const double dy = top + (row + 0.5) * kMaskCellMm - frame.centre().y;
        for (int col = 0; col < cells; ++col) {
            const double dx = left + (col + 0.5) * kMaskCellMm - frame.centre().x;
            const double angle = std::min(std::hypot(dx, dy) / frame.radius_mm(), 1.0) * kPi;
            const double bearing = std::atan2(dx, -dy);
            const double cos_sun = std::cos(angle) * cos_s +
                                   std::sin(angle) * sin_s * std::cos(bearing - s.bearing_rad);
            data[row * stride + col] = cos_sun < limit ? 255 : 0;
        }
    }
    cairo_surface_mark_dirty(mask.get());
    const Color night = request.mono ? Color{0.0, 0.0, 0.0} : Color{0.05, 0.08, 0.30};
    cairo_save(cr);
    cairo_set_source_rgba(cr, night.r, night.g, night.b, request.mono ? 0.28 : 0.32);
    cairo_translate(cr, left, top);
    cairo_scale(cr, kMaskCellMm, kMaskCellMm);
    cairo_mask_surface(cr, mask.get(), 0.0, 0.0);
    cairo_restore(cr);
}

void paint_sun_lines(cairo_t* cr, const MapFrame& frame, const WallmapRequest& request) {
    const SubsolarPoint sun = subsolar_point(static_cast<double>(request.greyline_time));
    const UnitVector at = to_unit_vector(sun.latitude, sun.longitude);
    const Color line = request.mono ? Color{0.0, 0.0, 0.0} : Color{0.10, 0.12, 0.45};
    cairo_save(cr);
    set_color(cr, line);
    cairo_set_line_width(cr, 0.3);
    stroke_lines(cr, sun_circle(frame, at, kSunriseZenithDegrees));
    const std::array<double, 2> dash{1.0, 0.7};
    cairo_set_dash(cr, dash.data(), 2, 0.0);
    cairo_set_line_width(cr, 0.2);
    stroke_lines(cr, sun_circle(frame, at, kCivilZenithDegrees));
    cairo_set_dash(cr, nullptr, 0, 0.0);
    if (frame.visible(at)) {
        // A ring with rays, open in the middle so that the place under the sun shows.
        const PagePoint p = frame.place_point(at);
        const Color sun_ink = request.mono ? Color{0.0, 0.0, 0.0} : Color{0.85, 0.55, 0.0};
        set_color(cr, sun_ink);
        cairo_set_line_width(cr, 0.35);
        cairo_new_sub_path(cr);
        cairo_arc(cr, p.x, p.y, 1.4, 0.0, 2.0 * kPi);
        for (int k = 0; k < 8; ++k) {
            const double b = k * kPi / 4.0;
            cairo_move_to(cr, p.x + 1.9 * std::sin(b), p.y - 1.9 * std::cos(b));
            cairo_line_to(cr, p.x + 2.7 * std::sin(b), p.y - 2.7 * std::cos(b));
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}
