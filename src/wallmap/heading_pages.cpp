// The beam-heading list on paper: two columns of rows to a page, the home station's title
// block above the first, the notes and the page number at the foot of each.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "wallmap/drawing.h"
#include "wallmap/heading_list.h"

namespace {

constexpr Color kStripe{0.92, 0.95, 0.98};

// Sizes in units of a hundredth of the page's width, as the wall map's title block has them.
constexpr double kFont = 1.0;
constexpr double kRow = 1.33;
constexpr double kGap = 2.5;  // between the two columns
constexpr double kNoteFont = 0.95;
constexpr double kNoteLine = 1.3;
constexpr double kFirstTop = kHomeLinesHeight + 4.5;  // the title block's lines and its rule

// Where each field of a column goes, as a part of the column's width: the left end of the
// texts, the right end of the numbers.
constexpr double kNameLeft = 0.0935;
constexpr double kNameRight = 0.395;
constexpr double kContinentLeft = 0.408;
constexpr std::array<double, 6> kNumberRight{0.525, 0.625, 0.715, 0.808, 0.9, 1.0};

struct ListLayout {
    double width, height, margin, unit;
    double column_width;
    double row;
    double first_top, top;  // of the header row: on the first page, on the others
    double bottom;          // where the last row ends
    int first_rows, rows;   // entities a column holds: on the first page, on the others
    int pages;
};

ListLayout list_layout(const WallmapRequest& request, const HeadingList& list) {
    const Layout map = layout_for(request.paper);
    ListLayout l{};
    l.width = map.width;
    l.height = map.height;
    l.margin = map.margin;
    l.unit = l.width / 100.0;
    l.column_width = (l.width - 2.0 * l.margin - kGap * l.unit) / 2.0;
    l.row = kRow * l.unit;
    l.first_top = l.margin + kFirstTop * l.unit;
    l.top = l.margin;
    const auto notes = static_cast<double>(heading_notes(list).size());
    l.bottom = l.height - l.margin - (notes * kNoteLine + kNoteFont + 1.0) * l.unit;
    // The header row takes one row of each column.
    l.first_rows = std::max(1, static_cast<int>((l.bottom - l.first_top) / l.row) - 1);
    l.rows = std::max(1, static_cast<int>((l.bottom - l.top) / l.row) - 1);
    const int after_first = static_cast<int>(list.rows.size()) - 2 * l.first_rows;
    l.pages = 1 + (after_first > 0 ? (after_first + 2 * l.rows - 1) / (2 * l.rows) : 0);
    return l;
}

// The text cut to the width with an ellipsis where it is wider.
std::string fitted(cairo_t* cr, const std::string& text, double width) {
    if (measure(cr, text).width <= width) {
        return text;
    }
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        // Never half a UTF-8 character.
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) {
            cut.pop_back();
        }
        if (measure(cr, cut + "\u2026").width <= width) {
            break;
        }
    }
    return cut + "\u2026";
}

void paint_fields(cairo_t* cr, const ListLayout& l, double x, double baseline,
                  const std::array<std::string, 9>& fields) {
    const double w = l.column_width;
    text_at(cr, x, baseline, fields[0]);
    text_at(cr, x + kNameLeft * w, baseline, fitted(cr, fields[1], (kNameRight - kNameLeft) * w));
    text_at(cr, x + kContinentLeft * w, baseline, fields[2]);
    for (std::size_t k = 0; k < kNumberRight.size(); ++k) {
        text_right(cr, x + kNumberRight[k] * w, baseline, fields[k + 3]);
    }
}

void paint_column(cairo_t* cr, const ListLayout& l, double x, double top,
                  const std::vector<HeadingRow>& rows, std::size_t first, std::size_t count) {
    const double font = kFont * l.unit;
    const auto baseline = [&](std::size_t slot) {
        return top + static_cast<double>(slot) * l.row + 0.5 * l.row + 0.36 * font;
    };
    set_color(cr, kInk);
    set_font(cr, font, true);
    paint_fields(cr, l, x, baseline(0),
                 {"Prefix", "Entity", "Cont", "CQ", "SP\u00B0", "LP\u00B0", "km", "mi", "UTC"});
    cairo_set_line_width(cr, 0.2);
    cairo_move_to(cr, x, top + l.row);
    cairo_line_to(cr, x + l.column_width, top + l.row);
    cairo_stroke(cr);
    set_font(cr, font);
    for (std::size_t k = 0; k < count; ++k) {
        const HeadingRow& row = rows[first + k];
        if (k % 2 == 1) {
            set_color(cr, kStripe);
            cairo_rectangle(cr, x, top + static_cast<double>(k + 1) * l.row, l.column_width, l.row);
            cairo_fill(cr);
            set_color(cr, kInk);
        }
        const Path& sp = row.paths.short_path;
        paint_fields(
            cr, l, x, baseline(k + 1),
            {row.prefix + (row.record.empty() ? "*" : ""), row.name, row.continent.data(),
             std::to_string(row.cq_zone), heading_bearing_text(sp),
             heading_bearing_text(row.paths.long_path), heading_distance_text(sp.distance_km),
             heading_distance_text(sp.distance_mi), utc_offset_text(row.utc_offset_h)});
    }
}

std::string order_text(const HeadingList& list) {
    return list.order == HeadingOrder::prefix ? "by prefix" : "by short-path bearing";
}

void paint_page(cairo_t* cr, const WallmapRequest& request, const HeadingList& list,
                const ListLayout& l, int page) {
    const double u = l.unit;
    const double left = l.margin, right = l.width - l.margin;
    double top = l.top;
    std::size_t first = 0;
    int rows = l.first_rows;
    if (page == 0) {
        set_color(cr, kInk);
        double y = paint_home_lines(cr, request.home, left, l.margin, u);
        set_font(cr, 2.6 * u, true);
        text_right(cr, right, l.margin + 4.6 * u, "Beam headings");
        y += 2.5 * u;
        set_font(cr, 1.3 * u);
        text_at(cr, left, y,
                std::to_string(list.rows.size()) + " DXCC entities of cty.dat, " +
                    order_text(list) + "; bearings from true North   " + request.date);
        cairo_set_line_width(cr, 0.3);
        cairo_move_to(cr, left, l.first_top - 1.0 * u);
        cairo_line_to(cr, right, l.first_top - 1.0 * u);
        cairo_stroke(cr);
        top = l.first_top;
    } else {
        first = static_cast<std::size_t>(2 * l.first_rows + 2 * (page - 1) * l.rows);
        rows = l.rows;
    }
    for (int column = 0; column < 2; ++column) {
        const std::size_t from = first + static_cast<std::size_t>(column * rows);
        if (from >= list.rows.size() && !(page == 0 && column == 0)) {
            break;
        }
        const std::size_t count = std::min(static_cast<std::size_t>(rows),
                                           list.rows.size() - std::min(from, list.rows.size()));
        paint_column(cr, l, left + column * (l.column_width + kGap * u), top, list.rows, from,
                     count);
    }

    set_color(cr, kInk);
    set_font(cr, kNoteFont * u);
    const std::vector<std::string> notes = heading_notes(list);
    double y = l.height - l.margin - static_cast<double>(notes.size()) * kNoteLine * u;
    for (const std::string& note : notes) {
        text_at(cr, left, y, note);
        y += kNoteLine * u;
    }
    const std::string home =
        request.home.callsign.empty() ? std::string("home") : request.home.callsign;
    text_at(cr, left, y,
            "Beam headings from " + home + "   " + request.date + "   Page " +
                std::to_string(page + 1) + " of " + std::to_string(l.pages));
    text_right(cr, right, y, "Made with Talvoren.");
}

}  // namespace

int heading_page_count(const WallmapRequest& request, const HeadingList& list) {
    return list_layout(request, list).pages;
}

bool render_heading_list(const WallmapRequest& request, const HeadingList& list,
                         const ByteSink& out) {
    if (request.format == OutputFormat::txt || request.format == OutputFormat::csv) {
        const std::string text = request.format == OutputFormat::csv
                                     ? heading_list_csv(list)
                                     : heading_list_text(list, request.home, request.date);
        return out(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    const ListLayout layout = list_layout(request, list);
    const std::string title =
        "Beam headings for " +
        (request.home.callsign.empty() ? std::string("home") : request.home.callsign);
    return render_pages(
        request, title, layout.pages,
        [&](cairo_t* cr, int page) { paint_page(cr, request, list, layout, page); }, out);
}
