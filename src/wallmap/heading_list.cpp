#include "wallmap/heading_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <tuple>

#include "geo/locator.h"

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Whether the record of that callsign that resolution took has coordinates on the earth:
// rounded to whole minutes a damaged one would pass for a place.
bool usable_record(const TargetSources& sources, const std::string& callsign) {
    for (int k = 0; k < std::clamp(sources.count, 0, kMaxRecords); ++k) {
        const locations& r = sources.records[k];
        if (std::string_view(r.callsign.data(), strnlen(r.callsign.data(), r.callsign.size())) ==
            callsign) {
            return std::isfinite(r.latitude) && std::isfinite(r.longitude) &&
                   std::fabs(r.latitude) <= 90.0 && std::fabs(r.longitude) <= 180.0;
        }
    }
    return false;
}

// The DXCC entity a record's callsign names: the one whose primary prefix it is, else the
// one the country file gives its longest prefix to.
int entity_of_record(const CtyTable& cty, const std::string& callsign) {
    const std::string call = upper(callsign);
    for (std::size_t k = 0; k < cty.entities.size(); ++k) {
        if (!cty.entities[k].wae_only && upper(cty.entities[k].primary.data()) == call) {
            return static_cast<int>(k);
        }
    }
    return cty_prefix_entity(cty, call, true);
}

// The record talvoren-qrb shows for the prefix, when it stands for the entity: a record
// found only because its callsign begins with the prefix may be another entity's (KG4 for
// K where there is no K).
std::optional<Station> record_for(const TargetSources& sources, int entity,
                                  const std::string& prefix) {
    std::string reason;
    const auto found = resolve_target(prefix, sources, &reason);
    if (!found || found->kind != TargetKind::record || !usable_record(sources, found->callsign)) {
        return std::nullopt;
    }
    if (upper(found->callsign) != upper(prefix) &&
        entity_of_record(*sources.cty, found->callsign) != entity) {
        return std::nullopt;
    }
    return found;
}

// The bearing as it is shown, in tenths of a degree; -1 without one.
long shown_tenths(const Path& path) {
    return path.has_bearing ? std::lround(path.bearing_deg * 10.0) % 3600 : -1;
}

std::string number(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// Left-aligned in width columns, or right-aligned with a negative width.
std::string padded(const std::string& text, int width) {
    const auto room = static_cast<std::size_t>(std::abs(width));
    if (text.size() >= room) {
        return text;
    }
    const std::string fill(room - text.size(), ' ');
    return width < 0 ? fill + text : text + fill;
}

}  // namespace

HeadingList heading_list(const Station& home, const TargetSources& sources, HeadingOrder order) {
    HeadingList list{{}, {}, order};
    const CtyTable& cty = *sources.cty;
    for (std::size_t k = 0; k < cty.entities.size(); ++k) {
        const CtyEntity& entity = cty.entities[k];
        const std::string prefix = entity.primary.data();
        if (entity.wae_only) {
            list.wae_left_out.push_back("*" + prefix);
            continue;
        }
        HeadingRow row{};
        row.prefix = prefix;
        row.name = entity.name.data();
        row.continent = entity.continent;
        row.cq_zone = entity.cq_zone;
        row.utc_offset_h = -entity.gmt_offset_h + 0.0;
        Station target{};
        if (const auto record = record_for(sources, static_cast<int>(k), prefix)) {
            target = *record;
            row.record = record->callsign;
        } else {
            target.latitude_deg = entity.latitude;
            target.west_longitude_deg = entity.longitude;
        }
        row.latitude_deg = target.latitude_deg;
        row.west_longitude_deg = target.west_longitude_deg;
        row.paths = paths_between(home, target);
        list.rows.push_back(std::move(row));
    }
    const auto by_prefix = [](const HeadingRow& a, const HeadingRow& b) {
        return upper(a.prefix) < upper(b.prefix);
    };
    if (order == HeadingOrder::prefix) {
        std::stable_sort(list.rows.begin(), list.rows.end(), by_prefix);
    } else {
        std::stable_sort(list.rows.begin(), list.rows.end(),
                         [](const HeadingRow& a, const HeadingRow& b) {
                             return std::tuple(shown_tenths(a.paths.short_path), upper(a.prefix)) <
                                    std::tuple(shown_tenths(b.paths.short_path), upper(b.prefix));
                         });
    }
    return list;
}

std::string heading_bearing_text(const Path& path) {
    return path.has_bearing ? bearing_number("%.1f", path.bearing_deg) : "-";
}

std::string heading_distance_text(double distance) {
    return number("%.0f", distance);
}

std::string utc_offset_text(double hours) {
    return hours == 0.0 ? "0" : number("%+g", hours);
}

std::vector<std::string> heading_notes(const HeadingList& list) {
    std::vector<std::string> notes;
    if (std::any_of(list.rows.begin(), list.rows.end(),
                    [](const HeadingRow& row) { return row.record.empty(); })) {
        notes.emplace_back(
            "* aimed at the position of cty.dat: no record of location.dat "
            "stands for the entity");
    }
    if (!list.wae_left_out.empty()) {
        std::string note = "WAE-only entities of cty.dat left out:";
        for (const std::string& prefix : list.wae_left_out) {
            note += " " + prefix;
        }
        notes.push_back(note);
    }
    return notes;
}

std::string heading_list_csv(const HeadingList& list) {
    std::string out =
        "prefix,name,continent,cq_zone,sp_deg,lp_deg,km,mi,utc_offset,latitude,"
        "longitude,record\n";
    for (const HeadingRow& row : list.rows) {
        const Path& sp = row.paths.short_path;
        const auto bearing = [](const Path& p) {
            return p.has_bearing ? heading_bearing_text(p) : std::string();
        };
        out += csv_field(row.prefix) + "," + csv_field(row.name) + "," + row.continent.data() +
               "," + std::to_string(row.cq_zone) + "," + bearing(sp) + "," +
               bearing(row.paths.long_path) + "," + heading_distance_text(sp.distance_km) + "," +
               heading_distance_text(sp.distance_mi) + "," + utc_offset_text(row.utc_offset_h) +
               "," + number("%.4f", row.latitude_deg) + "," +
               number("%.4f", -row.west_longitude_deg + 0.0) + "," + csv_field(row.record) + "\n";
    }
    return out;
}

std::string heading_list_text(const HeadingList& list, const MapHome& home,
                              const std::string& date) {
    std::string place = home.callsign.empty() ? "home" : home.callsign;
    for (const std::string* part : {&home.city, &home.state, &home.country}) {
        if (!part->empty()) {
            place += ", " + *part;
        }
    }
    const std::array<char, 7> locator = locator_of(home.latitude, -home.longitude_east);
    std::string out = "Beam headings from " + place + "\n";
    out += "Locator " + std::string(locator.data()) + "   " +
           number("%.2f", std::fabs(home.latitude)) + (home.latitude < 0 ? "S " : "N ") +
           number("%.2f", std::fabs(home.longitude_east)) +
           (home.longitude_east < 0 ? "W   " : "E   ") + date + "\n";
    out += std::to_string(list.rows.size()) + " DXCC entities of cty.dat, by " +
           (list.order == HeadingOrder::prefix ? "prefix" : "short-path bearing") +
           "; bearings in degrees from true North\n\n";

    int prefix_width = 6, name_width = 6;
    for (const HeadingRow& row : list.rows) {
        prefix_width = std::max(prefix_width, static_cast<int>(row.prefix.size()) + 1);
        name_width = std::max(name_width, static_cast<int>(row.name.size()));
    }
    const auto line = [&](const std::array<std::string, 9>& fields) {
        constexpr std::array<int, 6> kNumbers{-2, -6, -6, -6, -6, -6};
        std::string text = padded(fields[0], prefix_width) + " " + padded(fields[1], name_width) +
                           " " + padded(fields[2], 4);
        for (std::size_t k = 0; k < kNumbers.size(); ++k) {
            text += " " + padded(fields[k + 3], kNumbers[k]);
        }
        return text + "\n";
    };
    out += line({"Prefix", "Entity", "Cont", "CQ", "SP", "LP", "km", "mi", "UTC"});
    for (const HeadingRow& row : list.rows) {
        const Path& sp = row.paths.short_path;
        out +=
            line({row.prefix + (row.record.empty() ? "*" : ""), row.name, row.continent.data(),
                  std::to_string(row.cq_zone), heading_bearing_text(sp),
                  heading_bearing_text(row.paths.long_path), heading_distance_text(sp.distance_km),
                  heading_distance_text(sp.distance_mi), utc_offset_text(row.utc_offset_h)});
    }
    const std::vector<std::string> notes = heading_notes(list);
    if (!notes.empty()) {
        out += "\n";
    }
    for (const std::string& note : notes) {
        out += note + "\n";
    }
    return out;
}
