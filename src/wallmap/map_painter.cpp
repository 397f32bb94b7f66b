// The map disc: land and sea, coasts, borders, the field grid, range rings, paths to the
// targets, the database's prefixes and the home station; and the compass ring round it.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "geo/azimuthal.h"
#include "wallmap/drawing.h"
#include "wallmap/labels.h"
#include "wallmap/map_geometry.h"
#include "wallmap/wallmap_data.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

void add_polyline(cairo_t* cr, const PageLine& line) {
    cairo_move_to(cr, line.front().x, line.front().y);
    for (std::size_t k = 1; k < line.size(); ++k) {
        cairo_line_to(cr, line[k].x, line[k].y);
    }
}

void add_lines(cairo_t* cr, const std::vector<PageLine>& lines) {
    for (const PageLine& line : lines) {
        add_polyline(cr, line);
    }
}

// A text placed on the map: its baseline's left end.
struct PlacedText {
    std::string text;
    double x, y;
};

class MapPainter {
  public:
    MapPainter(cairo_t* cr, const WallmapRequest& request, const Layout& layout)
        : cr_(cr),
          request_(request),
          layout_(layout),
          ink_(palette_for(request)),
          // A disc of a smaller radius is the middle of the whole earth's, cut at its rim.
          frame_(view_from(request.home.latitude, request.home.longitude_east), layout.centre,
                 layout.radius * 180.0 * kKmPerDegree / rim_km(request)),
          labels_(layout.centre, layout.radius - 0.6) {}

    void paint() {
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_save(cr_);
        disc_path(layout_.radius);
        cairo_clip(cr_);
        land_and_sea();
        if (request_.greyline) {
            paint_night(cr_, frame_, layout_, request_);
        }
        if (request_.borders) {
            borders();
        }
        if (request_.grid) {
            grid_lines();
        }
        range_rings();
        if (request_.greyline) {
            paint_sun_lines(cr_, frame_, request_);
        }

        // Labels claim their room in order of importance: the home station, the targets, the
        // range rings, the prefixes, and last the grid's field names.
        labels_.take(box_round(layout_.centre, 2.0));
        place_target_labels();
        place_range_labels();
        place_prefixes();
        if (request_.grid) {
            place_field_names();
        }

        draw_field_names();
        draw_range_labels();
        draw_paths();
        draw_prefixes();
        draw_home();
        cairo_restore(cr_);
        compass_ring();
    }

  private:
    static LabelBox box_round(PagePoint p, double half) {
        return {p.x - half, p.y - half, p.x + half, p.y + half};
    }

    void disc_path(double radius) {
        cairo_new_path(cr_);
        cairo_arc(cr_, layout_.centre.x, layout_.centre.y, radius, 0.0, 2.0 * kPi);
        cairo_close_path(cr_);
    }

    void land_and_sea() {
        const WallmapData& data = builtin_wallmap_data();
        disc_path(layout_.radius);
        set_color(cr_, ink_.sea);
        cairo_fill(cr_);

        for (const PageLine& loop : frame_.areas(data.land)) {
            add_polyline(cr_, loop);
            cairo_close_path(cr_);
        }
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        set_color(cr_, ink_.land);
        cairo_fill(cr_);

        set_color(cr_, ink_.coast);
        cairo_set_line_width(cr_, 0.16);
        for (const EarthLine& ring : data.land) {
            add_lines(cr_, frame_.lines(ring, true, true));
        }
        cairo_stroke(cr_);
    }

    // Solid, so that they are not taken for the dashed range rings.
    void borders() {
        set_color(cr_, ink_.border);
        cairo_set_line_width(cr_, 0.14);
        for (const EarthLine& border : builtin_wallmap_data().borders) {
            add_lines(cr_, frame_.lines(border, false, false));
        }
        cairo_stroke(cr_);
    }

    // The Maidenhead fields: 20 degrees of longitude by 10 of latitude.
    void grid_lines() {
        cairo_set_source_rgba(cr_, ink_.grid.r, ink_.grid.g, ink_.grid.b, 0.7);
        cairo_set_line_width(cr_, 0.12);
        for (int lon = -180; lon < 180; lon += 20) {
            EarthLine meridian;
            for (int lat = -90; lat <= 90; ++lat) {
                meridian.push_back({to_unit_vector(lat, lon)});
            }
            add_lines(cr_, frame_.lines(meridian, false, false));
        }
        for (int lat = -80; lat <= 80; lat += 10) {
            EarthLine parallel;
            for (int k = 0; k < 720; ++k) {
                parallel.push_back({to_unit_vector(lat, -180.0 + 0.5 * k)});
            }
            add_lines(cr_, frame_.lines(parallel, true, false));
        }
        cairo_stroke(cr_);
    }

    // Each field's two letters at its middle, where they fit.
    void place_field_names() {
        set_font(cr_, 1.45 * layout_.small_font, true);
        for (int field_lat = 0; field_lat < 18; ++field_lat) {
            for (int field_lon = 0; field_lon < 18; ++field_lon) {
                const PolarPosition where =
                    look_at(frame_.view(),
                            to_unit_vector(-85.0 + 10.0 * field_lat, -170.0 + 20.0 * field_lon));
                const std::array<char, 3> name{static_cast<char>('A' + field_lon),
                                               static_cast<char>('A' + field_lat), '\0'};
                const PagePoint at = frame_.place(where);
                cairo_text_extents_t ext;
                cairo_text_extents(cr_, name.data(), &ext);
                const LabelBox box{at.x - ext.width / 2.0 - 0.3, at.y - ext.height / 2.0 - 0.3,
                                   at.x + ext.width / 2.0 + 0.3, at.y + ext.height / 2.0 + 0.3};
                if (labels_.is_free(box)) {
                    labels_.take(box);
                    fields_.push_back({name.data(), at.x, at.y});
                }
            }
        }
    }

    void draw_field_names() {
        set_font(cr_, 1.45 * layout_.small_font, true);
        cairo_set_source_rgba(cr_, ink_.grid.r, ink_.grid.g, ink_.grid.b, 0.85);
        for (const PlacedText& field : fields_) {
            text_centred(cr_, {field.x, field.y}, field.text);
        }
    }

    double ring_step_mm() const {
        return ring_step_units(request_) * unit_km(request_.unit) / km_per_mm(layout_, request_);
    }

    void range_rings() {
        const double step = ring_step_mm();
        const std::array<double, 2> dash{1.6, 0.9};
        cairo_set_dash(cr_, dash.data(), 2, 0.0);
        cairo_set_source_rgba(cr_, ink_.range.r, ink_.range.g, ink_.range.b, 0.8);
        cairo_set_line_width(cr_, 0.16);
        for (int k = 1; k * step < layout_.radius - 0.5; ++k) {
            cairo_new_sub_path(cr_);
            cairo_arc(cr_, layout_.centre.x, layout_.centre.y, k * step, 0.0, 2.0 * kPi);
        }
        cairo_stroke(cr_);
        cairo_set_dash(cr_, nullptr, 0, 0.0);
    }

    // Just outside each ring, on the bearing of 45 degrees unless a path or a target's name
    // is there: then the nearest bearing that is clear of them, in steps of 10 degrees. A map
    // of a smaller radius names its rim too, just inside it.
    void place_range_labels() {
        set_font(cr_, 1.25 * layout_.small_font);
        const double step = ring_step_mm(), units = ring_step_units(request_);
        const auto place_label = [&](double distance_mm, double value, bool inside) {
            const std::string text = format_number(value, 0) + " " + unit_name(request_.unit);
            const TextSize size = measure(cr_, text);
            std::optional<PlacedText> first;
            for (int turn = 0; turn < 36; ++turn) {
                const int offset = (turn + 1) / 2 * (turn % 2 == 1 ? 10 : -10);
                const double bearing = (45.0 + offset) * kDegree;
                const double d =
                    inside ? distance_mm - 1.5 - std::hypot(size.width, size.ascent) : distance_mm;
                const PagePoint at = {layout_.centre.x + d * std::sin(bearing),
                                      layout_.centre.y - d * std::cos(bearing)};
                const double x = at.x + 0.5, y = at.y - 0.5;
                const LabelBox box{x, y - size.ascent, x + size.width, y + size.descent};
                if (!first) {
                    first = PlacedText{text, x, y};
                }
                if (!labels_.overlaps_taken(box) && !crosses_a_path(box)) {
                    labels_.take(box);
                    ranges_.push_back({text, x, y});
                    return;
                }
            }
            labels_.take(
                {first->x, first->y - size.ascent, first->x + size.width, first->y + size.descent});
            ranges_.push_back(*first);
        };
        int k = 1;
        for (; k * step < layout_.radius - 4.0; ++k) {
            place_label(k * step, k * units, false);
        }
        if (request_.radius_km > 0.0) {
            place_label(layout_.radius, rim_km(request_) / unit_km(request_.unit), true);
        }
    }

    bool crosses_a_path(const LabelBox& box) const {
        const LabelBox wide{box.left - 0.6, box.top - 0.6, box.right + 0.6, box.bottom + 0.6};
        for (const MapPlace& target : request_.targets) {
            if (segment_meets_box(layout_.centre, target_point(target), wide)) {
                return true;
            }
        }
        return false;
    }

    void draw_range_labels() {
        set_font(cr_, 1.25 * layout_.small_font);
        for (const PlacedText& label : ranges_) {
            text_with_halo(cr_, label.x, label.y, label.text, ink_.range, 0.5);
        }
    }

    void place_target_labels() {
        set_font(cr_, 1.8 * layout_.small_font, true);
        for (const MapPlace& target : request_.targets) {
            const PagePoint end = target_point(target);
            const TextSize size = measure(cr_, target.label);
            labels_.take(box_round(end, 1.0));
            const std::optional<LabelBox> box =
                labels_.place(end, size.width, size.ascent + size.descent, 1.4);
            targets_.push_back({target.label, box ? box->left : end.x + 1.4,
                                box ? box->top + size.ascent : end.y});
        }
    }

    // Where a target's path ends: at the target, or at the rim of a map too small to hold it.
    PagePoint target_point(const MapPlace& target) const {
        const PagePoint at = frame_.place(
            look_at(frame_.view(), to_unit_vector(target.latitude, target.longitude_east)));
        const double dx = at.x - layout_.centre.x, dy = at.y - layout_.centre.y;
        const double r = std::hypot(dx, dy);
        if (r <= layout_.radius) {
            return at;
        }
        return {layout_.centre.x + dx * layout_.radius / r,
                layout_.centre.y + dy * layout_.radius / r};
    }

    // From the centre a great circle is a straight line on this map.
    void draw_paths() {
        for (const MapPlace& target : request_.targets) {
            const PagePoint end = target_point(target);
            set_color(cr_, ink_.path);
            cairo_set_line_width(cr_, ink_.path_width);
            cairo_move_to(cr_, layout_.centre.x, layout_.centre.y);
            cairo_line_to(cr_, end.x, end.y);
            cairo_stroke(cr_);
            cairo_arc(cr_, end.x, end.y, 0.9, 0.0, 2.0 * kPi);
            cairo_fill(cr_);
        }
        set_font(cr_, 1.8 * layout_.small_font, true);
        for (const PlacedText& label : targets_) {
            text_with_halo(cr_, label.x, label.y, label.text, ink_.path, 0.7);
        }
    }

    void place_prefixes() {
        set_font(cr_, layout_.prefix_font);
        cairo_font_extents_t fe;
        cairo_font_extents(cr_, &fe);
        for (const MapPlace& place : request_.prefixes) {
            const PolarPosition where =
                look_at(frame_.view(), to_unit_vector(place.latitude, place.longitude_east));
            if (where.angle_rad > 0.985 * kPi) {
                continue;  // pressed against the rim
            }
            const PagePoint at = frame_.place(where);
            if (std::hypot(at.x - layout_.centre.x, at.y - layout_.centre.y) >
                layout_.radius - 0.6) {
                continue;  // beyond a smaller map's rim
            }
            const double width = measure(cr_, place.label).width;
            if (const std::optional<LabelBox> box =
                    labels_.place(at, width, fe.ascent + fe.descent, 0.55)) {
                prefixes_.push_back({place.label, box->left, box->top + fe.ascent});
                prefix_points_.push_back(at);
            }
        }
    }

    void draw_prefixes() {
        set_color(cr_, ink_.prefix);
        for (const PagePoint& at : prefix_points_) {
            cairo_new_sub_path(cr_);
            cairo_arc(cr_, at.x, at.y, 0.28, 0.0, 2.0 * kPi);
        }
        cairo_fill(cr_);
        set_font(cr_, layout_.prefix_font);
        for (const PlacedText& label : prefixes_) {
            text_with_halo(cr_, label.x, label.y, label.text, ink_.prefix, 0.35);
        }
    }

    void draw_home() {
        const PagePoint c = layout_.centre;
        set_color(cr_, kPaper);
        cairo_arc(cr_, c.x, c.y, 1.6, 0.0, 2.0 * kPi);
        cairo_fill(cr_);
        set_color(cr_, ink_.home);
        cairo_arc(cr_, c.x, c.y, 1.15, 0.0, 2.0 * kPi);
        cairo_fill(cr_);
        set_color(cr_, ink_.ink);
        cairo_set_line_width(cr_, 0.2);
        cairo_arc(cr_, c.x, c.y, 1.6, 0.0, 2.0 * kPi);
        cairo_stroke(cr_);
    }

    // A tick every degree, longer every 5 and 10; the bearing every 10 degrees, the four
    // cardinal points by their letters.
    void compass_ring() {
        const PagePoint c = layout_.centre;
        const double inner = layout_.radius, outer = layout_.radius + layout_.ring;
        set_color(cr_, kInk);
        cairo_set_line_width(cr_, 0.35);
        disc_path(inner);
        cairo_stroke(cr_);
        disc_path(outer);
        cairo_stroke(cr_);
        for (int deg = 0; deg < 360; ++deg) {
            const double length = deg % 10 == 0 ? 1.0 : deg % 5 == 0 ? 0.6 : 0.35;
            const double s = std::sin(deg * kDegree), co = std::cos(deg * kDegree);
            cairo_set_line_width(cr_, deg % 10 == 0 ? 0.3 : 0.15);
            cairo_move_to(cr_, c.x + inner * s, c.y - inner * co);
            cairo_line_to(cr_, c.x + (inner + length * layout_.ring) * s,
                          c.y - (inner + length * layout_.ring) * co);
            cairo_stroke(cr_);
        }
        static constexpr std::array<const char*, 4> kCardinal{"N", "E", "S", "W"};
        const double label_radius = outer + 1.0 * layout_.compass_font;
        for (int deg = 0; deg < 360; deg += 10) {
            const bool cardinal = deg % 90 == 0;
            set_font(cr_, (cardinal ? 1.3 : 1.0) * layout_.compass_font, cardinal);
            const double b = deg * kDegree;
            text_centred(cr_, {c.x + label_radius * std::sin(b), c.y - label_radius * std::cos(b)},
                         cardinal ? kCardinal[deg / 90] : std::to_string(deg));
        }
    }

    cairo_t* cr_;
    const WallmapRequest& request_;
    const Layout& layout_;
    const Palette& ink_;
    MapFrame frame_;
    LabelSpace labels_;
    std::vector<PlacedText> fields_, ranges_, targets_, prefixes_;
    std::vector<PagePoint> prefix_points_;
};

}  // namespace

void paint_map(cairo_t* cr, const WallmapRequest& request, const Layout& layout) {
    MapPainter(cr, request, layout).paint();
}
