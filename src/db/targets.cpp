#include "db/targets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "db/cty.h"
#include "db/match.h"
#include "db/place_text.h"
#include "db/prefix_record.h"
#include "geo/coordinate_text.h"
#include "geo/getpixel_location.h"
#include "geo/hemisphere.h"
#include "geo/locator.h"
#include "geo/minutes.h"

namespace {

// The longest run of words that may form coordinates: degrees, minutes, seconds and a letter
// on each side ("47 36 30 N 122 20 15 W").
constexpr std::size_t kMaxCoordinateWords = 8;

std::string joined(const std::vector<std::string>& words, std::size_t first, std::size_t count) {
    std::string text = words[first];
    for (std::size_t k = 1; k < count; ++k) {
        text += ' ';
        text += words[first + k];
    }
    return text;
}

template <std::size_t N>
std::string_view field_view(const std::array<char, N>& field) {
    return {field.data(),
            static_cast<std::size_t>(std::find(field.begin(), field.end(), '\0') - field.begin())};
}

template <std::size_t N>
std::string field_text(const std::array<char, N>& field) {
    return std::string(field_view(field));
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool in_range(double latitude_deg, double longitude_deg) {
    return std::fabs(latitude_deg) <= 90.0 && std::fabs(longitude_deg) <= 180.0;
}

// The text with its decimal commas written as points: a comma between two digits is one in
// a number written without a decimal point ("51,5N"); after a number with a point it stays
// a separator ("-33.87,151.21"). Nothing for a number with two decimal commas.
std::optional<std::string> with_decimal_points(std::string_view text) {
    std::string out(text);
    const auto digit = [&out](std::size_t k) {
        return k < out.size() && std::isdigit(static_cast<unsigned char>(out[k]));
    };
    for (std::size_t k = 0; k < out.size();) {
        if (!digit(k) && !(out[k] == '.' && digit(k + 1))) {
            ++k;
            continue;
        }
        // The run of digits, points and commas between digits that a number is written in.
        std::size_t end = k;
        bool point = false;
        std::size_t comma = std::string::npos;
        int commas = 0;
        while (digit(end) || (end < out.size() && out[end] == '.') ||
               (end < out.size() && out[end] == ',' && digit(end - 1) && digit(end + 1))) {
            point = point || out[end] == '.';
            if (out[end] == ',') {
                comma = end;
                ++commas;
            }
            ++end;
        }
        if (!point && commas > 1) {
            return std::nullopt;
        }
        if (!point && commas == 1) {
            out[comma] = '.';
        }
        k = end;
    }
    return out;
}

bool has_decimal_comma(std::string_view word) {
    const auto read = with_decimal_points(word);
    return !read || *read != word;
}

// Two signed decimal numbers, latitude first and longitude East positive, separated by
// blanks or a comma; nothing else.
std::optional<PlacePoint> signed_decimals(std::string_view text) {
    const std::string copy(text);
    const char* end = nullptr;
    const double latitude = leading_number(copy.c_str(), &end);
    if (end == copy.c_str()) {
        return std::nullopt;
    }
    const char* p = end;
    const auto blanks = [&p] {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
    };
    blanks();
    if (*p == ',') {
        ++p;
        blanks();
    }
    // The numbers stand apart: "47.6-122.33" is no way to write a place.
    if (p == end) {
        return std::nullopt;
    }
    const char* second = p;
    const double east = leading_number(second, &end);
    if (end == second) {
        return std::nullopt;
    }
    p = end;
    blanks();
    if (*p != '\0' || !in_range(latitude, east)) {
        return std::nullopt;
    }
    return PlacePoint{latitude, -east};
}

Station record_station(const locations& r, std::string_view text, bool whole_minutes) {
    Station s{};
    s.kind = TargetKind::record;
    s.text = std::string(text);
    s.callsign = field_text(r.callsign);
    s.city = field_text(r.city);
    s.state = field_text(r.state);
    s.country = field_text(r.country);
    s.place = place_text(r).data();
    if (whole_minutes) {
        // The map's conversion: the nearest whole minute, the longitude turned East positive
        // and back, so the computation sees the very numbers the panel's did.
        s.latitude_deg = degrees_to_minutes(r.latitude) / static_cast<double>(kMinutesPerDegree);
        const int west_min = -static_cast<int>(east_minutes(r.longitude));
        s.west_longitude_deg = west_min / static_cast<double>(kMinutesPerDegree);
    } else {
        s.latitude_deg = r.latitude;
        s.west_longitude_deg = r.longitude;
    }
    s.locator = locator_of(s.latitude_deg, s.west_longitude_deg);
    return s;
}

Station place_station(TargetKind kind, std::string_view text, double latitude_deg,
                      double west_longitude_deg) {
    Station s{};
    s.kind = kind;
    s.text = std::string(text);
    s.latitude_deg = latitude_deg;
    s.west_longitude_deg = west_longitude_deg;
    s.locator = locator_of(latitude_deg, west_longitude_deg);
    return s;
}

bool one_word(std::string_view text) {
    return !text.empty() && text.find_first_of(" \t\n") == std::string_view::npos;
}

bool exact_call_of_country_file(const TargetSources& sources, const std::string& call) {
    if (sources.cty == nullptr) {
        return false;
    }
    const auto found = cty_find_call(*sources.cty, call);
    return found && sources.cty->prefixes.entries[static_cast<std::size_t>(found->entry)].exact;
}

// The station with the zones cty.dat gives its call.
Station with_zones(Station s, const TargetSources& sources, const std::string& call) {
    if (sources.cty != nullptr) {
        if (const auto found = cty_find_call(*sources.cty, call)) {
            s.zones = call_zones(*sources.cty, *found);
        }
    }
    return s;
}

std::optional<Station> resolve(std::string_view text, const TargetSources& sources,
                               bool whole_minutes, std::string* reason) {
    if (const auto point = parse_coordinates(text)) {
        return place_station(TargetKind::coordinates, text, point->latitude_deg,
                             point->west_longitude_deg);
    }
    const std::string call = upper(text);
    if (!one_word(call)) {
        *reason = "not a callsign, a locator or coordinates";
        return std::nullopt;
    }
    const int count = std::clamp(sources.count, 0, kMaxRecords);
    for (int k = 0; k < count; ++k) {
        if (field_view(sources.records[k].callsign) == call) {
            return with_zones(record_station(sources.records[k], text, whole_minutes), sources,
                              call);
        }
    }
    // Calls shaped like locators (KG44WW, special-event calls) that the country file lists
    // whole are calls, as the program's search takes them.
    if (const auto centre = locator_centre(text);
        centre && !exact_call_of_country_file(sources, call)) {
        return place_station(TargetKind::locator, text, centre->latitude, centre->longitude);
    }
    for (int k = 0; k < count; ++k) {
        const auto& field = sources.records[k].callsign;
        if (field_matches(field.data(), field.size(), call.c_str())) {
            return with_zones(record_station(sources.records[k], text, whole_minutes), sources,
                              call);
        }
    }
    if (sources.cty != nullptr) {
        if (const auto found = cty_find_call(*sources.cty, call)) {
            const std::int16_t r = prefix_record(*sources.cty, *found, sources.records, count);
            const CallZones zones = call_zones(*sources.cty, *found);
            if (r >= 0) {
                Station s = record_station(sources.records[r], text, whole_minutes);
                s.zones = zones;
                return s;
            }
            // No record stands for the entity: aim at the country file's own position.
            const CtyEntity& entity =
                sources.cty->entities[static_cast<std::size_t>(found->entity)];
            const CtyPrefix entry = sources.cty->prefixes[static_cast<std::size_t>(found->entry)];
            Station s = place_station(TargetKind::country_file, text,
                                      entry.has_position ? entry.latitude : entity.latitude,
                                      entry.has_position ? entry.longitude : entity.longitude);
            s.callsign = call;
            s.country = entity.name.data();
            s.place = s.country;
            s.zones = zones;
            return s;
        }
    }
    *reason = "no record in location.dat";
    if (!sources.have_location_file) {
        *reason = "no location.dat in this folder";
    }
    if (!sources.have_country_file) {
        *reason += ", and no usable cty.dat for full callsigns";
    } else if (callsign_shaped(call)) {
        *reason += " and no entity in cty.dat";
    } else {
        *reason += ", and not a full callsign, a locator or coordinates";
    }
    return std::nullopt;
}

}  // namespace

std::optional<PlacePoint> parse_coordinates(std::string_view text) {
    const auto read = with_decimal_points(text);
    if (!read) {
        return std::nullopt;
    }
    if (const auto point = parse_hemisphere_coordinates(*read, LongitudeSign::west_positive)) {
        return PlacePoint{point->latitude, point->longitude};
    }
    return signed_decimals(*read);
}

std::string next_target(const std::vector<std::string>& words, std::size_t& at) {
    const std::string& word = words[at];
    const bool numeric = !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) ||
                                           word[0] == '-' || word[0] == '+' || word[0] == '.');
    // A word with a decimal comma is a target of its own: such coordinates come as one word.
    std::size_t most = 1;
    if (numeric && !has_decimal_comma(word)) {
        const std::size_t words_left = std::min(kMaxCoordinateWords, words.size() - at);
        while (most < words_left && !has_decimal_comma(words[at + most])) {
            ++most;
        }
    }
    for (std::size_t n = most; n > 1; --n) {
        if (std::string text = joined(words, at, n); parse_coordinates(text)) {
            at += n;
            return text;
        }
    }
    return words[at++];
}

std::vector<std::string> group_targets(const std::vector<std::string>& words) {
    std::vector<std::string> targets;
    for (std::size_t at = 0; at < words.size();) {
        targets.push_back(next_target(words, at));
    }
    return targets;
}

std::optional<Station> resolve_target(std::string_view text, const TargetSources& sources,
                                      std::string* reason) {
    return resolve(text, sources, true, reason);
}

bool may_need_country_file(std::string_view text) {
    return one_word(text) && !parse_coordinates(text);
}

std::optional<Station> resolve_home(std::string_view text, const TargetSources& sources,
                                    std::string* reason) {
    return resolve(text, sources, false, reason);
}

Station home_station_of(const locations& home) {
    return record_station(home, field_text(home.callsign), false);
}
