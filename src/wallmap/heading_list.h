// The beam-heading list: every DXCC entity of the country file with its short and long path
// from home, as talvoren-map --list prints it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "db/paths.h"
#include "db/targets.h"
#include "wallmap/wallmap.h"

struct HeadingRow {
    std::string prefix;  // the entity's primary prefix as cty.dat writes it ("3D2/c")
    std::string name;
    std::array<char, 3> continent;
    int cq_zone;
    double utc_offset_h;  // East positive, as people write it (+9 for Japan)
    std::string record;   // the location.dat record aimed at; empty: cty.dat's own point
    double latitude_deg;  // the point aimed at, North positive
    double west_longitude_deg;
    Paths paths;
};

struct HeadingList {
    std::vector<HeadingRow> rows;
    std::vector<std::string> wae_left_out;  // primary prefixes of WAE-only entities, '*' kept
    HeadingOrder order;
};

// One row per DXCC entity of sources.cty (which must be set). An entity is aimed at the
// record talvoren-qrb shows for its primary prefix, when that record stands for the entity
// (it is the prefix itself, or the country file gives its callsign to the entity); else at
// the country file's point. Sorted by prefix, letters folded to upper case; or by the
// short-path bearing as shown to a tenth of a degree, no bearing first, ties by prefix.
HeadingList heading_list(const Station& home, const TargetSources& sources, HeadingOrder order);

// The row's numbers as every format shows them: "300.6" ("-" without a bearing), "7692",
// "+9", "-3.5", "0".
std::string heading_bearing_text(const Path& path);
std::string heading_distance_text(double distance);
std::string utc_offset_text(double hours);

// The list as CSV, one header row, then a row per entity: prefix, name, continent, cq_zone,
// sp_deg, lp_deg, km, mi, utc_offset, latitude, longitude (degrees, North and East
// positive), record; fields quoted as RFC 4180 has it where they hold a comma, a quote or a
// line end.
std::string heading_list_csv(const HeadingList& list);

// The list as plain text: a heading with the home station, the table in fixed columns
// (prefix, entity, continent, CQ zone, SP, LP, km, mi, UTC) and the notes under it.
std::string heading_list_text(const HeadingList& list, const MapHome& home,
                              const std::string& date);

// The notes under the table: the mark of rows aimed at the country file's point (only when
// there is one), and the WAE-only entities left out.
std::vector<std::string> heading_notes(const HeadingList& list);

// The list's pages of the request's paper: two columns to a page, the wall map's title block
// heading the first.
int heading_page_count(const WallmapRequest& request, const HeadingList& list);
// The list in the request's format; false when drawing or writing failed.
bool render_heading_list(const WallmapRequest& request, const HeadingList& list,
                         const ByteSink& out);
