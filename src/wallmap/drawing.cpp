#include "wallmap/drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

Layout layout_for(const PaperSize& paper) {
    Layout l{};
    l.width = paper.width_mm;
    l.height = paper.height_mm;
    l.landscape = l.width > l.height;
    l.margin = std::max(10.0, 0.045 * std::min(l.width, l.height));
    // The map's square: the page's width, or on a landscape page its height.
    const double block = (l.landscape ? l.height : l.width) - 2.0 * l.margin;
    l.compass_font = 0.016 * block;
    l.ring = 0.022 * block;
    l.radius = block / 2.0 - l.ring - 1.9 * l.compass_font;
    l.centre = {l.margin + block / 2.0, l.margin + block / 2.0};
    l.small_font = std::max(1.4, 0.0068 * block);
    // 6 points on A3, as much of the map on every paper.
    l.prefix_font = std::max(1.5, 0.0080 * block);
    if (l.landscape) {
        l.title_top = l.margin;
        l.title_left = l.margin + block + 0.6 * l.margin;
        l.title_unit = (l.width - l.margin - l.title_left) / 62.0;
    } else {
        l.title_top = l.margin + block + 0.4 * l.margin;
        l.title_left = l.margin;
        l.title_unit = l.width / 100.0;
    }
    l.title_right = l.width - l.margin;
    return l;
}

double rim_km(const WallmapRequest& request) {
    return request.radius_km > 0.0 ? request.radius_km : 180.0 * kKmPerDegree;
}

double km_per_mm(const Layout& layout, const WallmapRequest& request) {
    return rim_km(request) / layout.radius;
}

double ring_step_units(const WallmapRequest& request) {
    if (request.radius_km <= 0.0) {
        return request.unit == MapUnit::km ? 2000.0 : 1000.0;
    }
    const double rim = request.radius_km / unit_km(request.unit);
    const double least = rim / 10.0;
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (step * decade >= least) {
            return step * decade;
        }
    }
    return 10.0 * decade;
}

const Palette& palette_for(const WallmapRequest& request) {
    return request.mono ? kMonoPalette : kColourPalette;
}

void set_color(cairo_t* cr, Color c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void set_font(cairo_t* cr, double size_mm, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size_mm);
}

TextSize measure(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    return {ext.x_advance, font.ascent, font.descent};
}

void text_at(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void text_right(cairo_t* cr, double x, double y, const std::string& text) {
    text_at(cr, x - measure(cr, text).width, y, text);
}

void text_centred(cairo_t* cr, PagePoint at, const std::string& text) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    text_at(cr, at.x - ext.x_advance / 2.0, at.y - (ext.y_bearing + ext.height / 2.0), text);
}

void text_with_halo(cairo_t* cr, double x, double y, const std::string& text, Color ink,
                    double halo_mm) {
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    set_color(cr, kPaper);
    cairo_set_line_width(cr, halo_mm);
    cairo_stroke(cr);
    set_color(cr, ink);
    text_at(cr, x, y, text);
}

std::string format_number(double value, int decimals) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    return buffer.data();
}

const char* unit_name(MapUnit unit) {
    return unit == MapUnit::km ? "km" : "mi";
}

double unit_km(MapUnit unit) {
    return unit == MapUnit::km ? 1.0 : kKilometresPerMile;
}
