// What a target names on the command lines of talvoren-qrb and talvoren-map: a callsign, a
// Maidenhead locator or coordinates, resolved to a place with the coordinates the bearing is
// computed from.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/cty.h"
#include "db/cty_zones.h"
#include "db/locations.h"

enum class TargetKind { record, country_file, locator, coordinates };

struct Station {
    TargetKind kind;
    std::string text;      // as given
    std::string callsign;  // the record's, or the typed call's; empty for a place
    std::string city;
    std::string state;
    std::string country;  // the record's, or the country file's entity name
    std::string place;    // as the results panel writes it; empty for a place
    std::array<char, 7> locator;
    double latitude_deg;        // North positive
    double west_longitude_deg;  // West positive, as the records hold it
    // A callsign's entity, zones and offset from UTC where cty.dat places the call (a record
    // found by the call included); none for a place, or a call cty.dat does not know.
    std::optional<CallZones> zones;
};

// What resolution can draw on: the loaded records (none when location.dat is missing) and
// the country file (none when cty.dat is missing or damaged).
struct TargetSources {
    const locations* records;
    int count;
    const CtyTable* cty;
    bool have_location_file;
    bool have_country_file;
};

// Coordinates as a target gives them: hemisphere letters ("47.6N 122.33W",
// "47 36 N 122 20 W") or two signed decimal numbers, latitude first, East positive
// ("47.6 -122.33", "-33.87,151.21"). In a number written without a decimal point a comma
// between digits is its decimal comma ("51,5N 0,12W", "51,5 -0,12"); after a number with a
// point it separates. The result is West positive like the records.
struct PlacePoint {
    double latitude_deg;
    double west_longitude_deg;
};
std::optional<PlacePoint> parse_coordinates(std::string_view text);

// A command line's targets: a run of up to eight words that begins with a number and reads
// as coordinates is one target ("47", "36", "N", "122", "20", "W"); every other word, and
// every word with a decimal comma, is one target.
std::vector<std::string> group_targets(const std::vector<std::string>& words);
// The next target by that rule from words[at]; at moves past its words.
std::string next_target(const std::vector<std::string>& words, std::size_t& at);

// A target as a point to aim at. A callsign finds, in this order: the record with exactly
// that callsign, the first whose callsign begins with it (the program's callsign search),
// the prefix record the country file gives for a full callsign, and the country file's own
// position of its entity. A locator is the centre of its square, unless a record has exactly
// that callsign or the country file lists it as a whole call. A record's coordinates are
// taken in whole minutes, as the map and its panel take them. A callsign that cty.dat places
// carries its zones, whichever of these it found. Nothing, with the reason in
// *reason, for a target that none of this fits.
std::optional<Station> resolve_target(std::string_view text, const TargetSources& sources,
                                      std::string* reason);

// Whether resolving text may consult the country file: anything but coordinates and text
// that is no target at all.
bool may_need_country_file(std::string_view text);

// The home station as a target names it: like resolve_target, but in the record's own
// degrees, the home station being never rounded.
std::optional<Station> resolve_home(std::string_view text, const TargetSources& sources,
                                    std::string* reason);

// The home station of HOMEQTH.DAT as a station.
Station home_station_of(const locations& home);
