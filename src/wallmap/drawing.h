// What the parts of the wall map share when they draw: the page layout, the colours, the
// distances of the product's earth and the text helpers over cairo.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "geo/getpixel_location.h"
#include "geo/units.h"
#include "wallmap/map_geometry.h"
#include "wallmap/wallmap.h"

// The product's earth: 69.048 statute miles to the degree of arc.
inline constexpr double kKmPerDegree = kMilesPerDegree * kKilometresPerMile;

struct Color {
    double r, g, b;
};
inline constexpr Color kPaper{1.0, 1.0, 1.0};
inline constexpr Color kSea{0.80, 0.89, 0.96};
inline constexpr Color kLand{0.95, 0.91, 0.80};
inline constexpr Color kCoast{0.25, 0.42, 0.58};
inline constexpr Color kBorder{0.58, 0.50, 0.42};
inline constexpr Color kGrid{0.78, 0.36, 0.34};
inline constexpr Color kRange{0.30, 0.30, 0.34};
inline constexpr Color kInk{0.10, 0.10, 0.12};
inline constexpr Color kPrefix{0.22, 0.22, 0.26};
inline constexpr Color kPath{0.78, 0.10, 0.12};
inline constexpr Color kHome{0.85, 0.05, 0.05};

// The inks of a map: in colour, or in grey levels that stay apart on a photocopy (sea a mid
// grey under white land, paths black and broad).
struct Palette {
    Color paper, sea, land, coast, border, grid, range, ink, prefix, path, home;
    double path_width;  // millimetres
};
inline constexpr Palette kColourPalette{kPaper, kSea, kLand,   kCoast, kBorder, kGrid,
                                        kRange, kInk, kPrefix, kPath,  kHome,   0.45};
inline constexpr Palette kMonoPalette{kPaper,
                                      {0.80, 0.80, 0.80},
                                      {1.0, 1.0, 1.0},
                                      {0.0, 0.0, 0.0},
                                      {0.35, 0.35, 0.35},
                                      {0.55, 0.55, 0.55},
                                      {0.20, 0.20, 0.20},
                                      {0.0, 0.0, 0.0},
                                      {0.0, 0.0, 0.0},
                                      {0.0, 0.0, 0.0},
                                      {0.0, 0.0, 0.0},
                                      0.6};
const Palette& palette_for(const WallmapRequest& request);

// Where everything goes on the page, in millimetres: on a portrait page the title block is
// under the map, on a landscape page beside it.
struct Layout {
    double width, height, margin;
    PagePoint centre;
    double radius;        // map disc
    double ring;          // width of the compass ring outside it
    double compass_font;  // its numbers
    double small_font;    // range and grid labels, which scale with it
    double prefix_font;   // the database's stations
    double title_top;     // the title block, down to the bottom margin
    double title_left, title_right;
    double title_unit;  // the title block's text sizes are in these
    bool landscape;
};
Layout layout_for(const PaperSize& paper);

// Kilometres of the earth per millimetre of the map, along every line from home: the whole
// earth to the antipode, or the request's radius.
double km_per_mm(const Layout& layout, const WallmapRequest& request);
// The distance of the map's rim from home.
double rim_km(const WallmapRequest& request);
// The range rings' spacing in the request's unit: 2000 km or 1000 mi for the whole earth, a
// round step giving six to ten rings for a smaller radius.
double ring_step_units(const WallmapRequest& request);

struct TextSize {
    double width, ascent, descent;
};

void set_color(cairo_t* cr, Color c);
void set_font(cairo_t* cr, double size_mm, bool bold = false);
TextSize measure(cairo_t* cr, const std::string& text);
// Left end of the baseline at (x, y).
void text_at(cairo_t* cr, double x, double y, const std::string& text);
// Right end of the baseline at (x, y).
void text_right(cairo_t* cr, double x, double y, const std::string& text);
// The ink of the text centred on the point.
void text_centred(cairo_t* cr, PagePoint at, const std::string& text);
// Over the map a text gets a thin outline of paper colour, so that it stays readable on
// coasts, borders and grid lines.
void text_with_halo(cairo_t* cr, double x, double y, const std::string& text, Color ink,
                    double halo_mm);
std::string format_number(double value, int decimals);

// The distance unit's name and its kilometres.
const char* unit_name(MapUnit unit);
double unit_km(MapUnit unit);

// Paints one page of a document, 0 the first, in millimetres from its top left corner on
// paper already painted white.
using PagePainter = std::function<void(cairo_t* cr, int page)>;
// A document of pages of the request's paper in its format (PDF, SVG or PNG): a PDF of as
// many pages; an SVG or a PNG with the pages one under another.
bool render_pages(const WallmapRequest& request, const std::string& title, int pages,
                  const PagePainter& paint, const ByteSink& out);

// The map disc with everything on it and the compass ring round it.
void paint_map(cairo_t* cr, const WallmapRequest& request, const Layout& layout);
// The night side of the request's moment over land and sea, and the terminator, the
// civil-twilight line and the subsolar point over the rest of the map.
void paint_night(cairo_t* cr, const MapFrame& frame, const Layout& layout,
                 const WallmapRequest& request);
void paint_sun_lines(cairo_t* cr, const MapFrame& frame, const WallmapRequest& request);
// The title block under the map.
void paint_title_block(cairo_t* cr, const WallmapRequest& request, const Layout& layout);
// The home station's lines the title block begins with (callsign, place, locator and
// coordinates), top being the title block's top and unit a hundredth of the page's width;
// the baseline of the last line. They fill at most kHomeLinesHeight units. A title given
// stands in place of the callsign.
double paint_home_lines(cairo_t* cr, const MapHome& home, double left, double top, double unit,
                        const std::string& title = "");
inline constexpr double kHomeLinesHeight = 10.5;
