// What a wall map shows and how it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// txt and csv are for the beam-heading list only.
enum class OutputFormat { pdf, svg, png, txt, csv };
enum class MapUnit { km, mi };
// The beam-heading list's order.
enum class HeadingOrder { prefix, bearing };
// What names the database's stations on the map.
enum class MapLabels { prefixes, countries };

struct PaperSize {
    const char* name;
    double width_mm, height_mm;  // portrait
};

struct MapPlace {
    std::string label;
    std::string detail;     // the station's city or country, for the title block
    double latitude;        // degrees, North positive
    double longitude_east;  // degrees, East positive
};

struct MapHome {
    std::string callsign, city, state, country;
    double latitude;        // degrees, North positive
    double longitude_east;  // degrees, East positive
};

struct WallmapRequest {
    PaperSize paper{"a4", 210.0, 297.0};
    OutputFormat format = OutputFormat::pdf;
    int png_width_px = 0;  // 0: 150 pixels per inch
    MapUnit unit = MapUnit::km;
    bool grid = false;
    bool borders = false;
    MapHome home{};
    std::vector<MapPlace> targets;   // great-circle lines from home
    std::vector<MapPlace> prefixes;  // the database's stations, labelled where there is room
    std::string date;                // YYYY-MM-DD, shown and kept as the file's date
    std::string country_file;        // the cty.dat used, named in the title block; empty: none
    std::string title;               // the title block's first line; empty: the home's callsign
    double radius_km = 0.0;          // the distance the disc reaches; 0: the antipode
    bool mono = false;               // grey levels only, for black-and-white printers
    bool greyline = false;           // night, the terminator and the sun at greyline_time
    std::int64_t greyline_time = 0;  // seconds since the Unix epoch, UTC
};

// The PNG's width and height in pixels for the request.
int png_width(const WallmapRequest& request);
int png_height(const WallmapRequest& request);

// Takes the file's bytes as they are made; false when they could not be kept, which stops
// the map.
using ByteSink = std::function<bool(const unsigned char* data, std::size_t bytes)>;

// Makes the map in the request's format; false when drawing or writing failed.
bool render_wallmap(const WallmapRequest& request, const ByteSink& out);
// The same into an open stream.
bool render_wallmap(const WallmapRequest& request, std::FILE* out);
