#include "qrb/report.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/model/cp437.h"
#include "qrb/sun_report.h"

namespace {

const char* kind_name(TargetKind kind) {
    switch (kind) {
        case TargetKind::record:
            return "record";
        case TargetKind::country_file:
            return "country file";
        case TargetKind::locator:
            return "locator";
        case TargetKind::coordinates:
            return "coordinates";
    }
    return "";
}

std::string number(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A text for a terminal: control bytes as '?', a record's other bytes read as the PC's code
// page 437. Other texts (the typed target, cty.dat's names) keep their bytes.
std::string shown(std::string_view text, bool record_bytes) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c >= 0x80 && record_bytes) {
            out += platform::cp437_to_utf8(c);
        } else {
            out += ch;
        }
    }
    return out;
}

// "47.6000N 122.3300W"
std::string position(const Station& s) {
    return number("%.4f", std::fabs(s.latitude_deg)) + (s.latitude_deg < 0 ? "S " : "N ") +
           number("%.4f", std::fabs(s.west_longitude_deg)) + (s.west_longitude_deg > 0 ? "W" : "E");
}

std::string what(const Station& s) {
    std::string text;
    const auto add = [&text](const std::string& part) {
        if (!part.empty()) {
            text += text.empty() ? "" : ", ";
            text += part;
        }
    };
    const bool record = s.kind == TargetKind::record;
    add(shown(s.callsign, record));
    add(shown(s.city, record));
    add(shown(s.state, record));
    add(shown(s.country, record));
    if (s.kind == TargetKind::locator || s.kind == TargetKind::coordinates ||
        s.kind == TargetKind::country_file) {
        add(position(s));
    }
    return text + " (" + s.locator.data() + ")";
}

std::string distances(const Path& p, DistanceUnit first) {
    const std::string mi = number("%.0f", p.distance_mi) + " mi";
    const std::string km = number("%.0f", p.distance_km) + " km";
    return first == DistanceUnit::km ? km + " " + mi : mi + " " + km;
}

std::string bearing_text(const Path& p) {
    return p.has_bearing ? bearing_number("%.1f", p.bearing_deg) : "-";
}

// "+9", "+5:30", "-3:30", "+0"
std::string utc_offset_text(int minutes) {
    char text[16];
    const int whole = std::abs(minutes);
    if (whole % 60 == 0) {
        std::snprintf(text, sizeof text, "%c%d", minutes < 0 ? '-' : '+', whole / 60);
    } else {
        std::snprintf(text, sizeof text, "%c%d:%02d", minutes < 0 ? '-' : '+', whole / 60,
                      whole % 60);
    }
    return text;
}

// "03:12": the clock at now moved by the offset.
std::string local_time_text(std::time_t now, int offset_min) {
    const std::time_t there = now + static_cast<std::time_t>(offset_min) * 60;
    std::tm parts{};
    char text[16] = "--:--";
    if (gmtime_r(&there, &parts) != nullptr) {
        std::snprintf(text, sizeof text, "%02d:%02d", parts.tm_hour, parts.tm_min);
    }
    return text;
}

}  // namespace

std::time_t report_now() {
    const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
    if (fixed != nullptr && *fixed != '\0' && std::string_view(fixed).size() <= 18 &&
        std::string_view(fixed).find_first_not_of("0123456789") == std::string_view::npos) {
        return static_cast<std::time_t>(std::strtoll(fixed, nullptr, 10));
    }
    return std::time(nullptr);
}

std::string zones_text(const Station& target, std::time_t now) {
    if (!target.zones) {
        return "";
    }
    const CallZones& z = *target.zones;
    return "  " + shown(z.prefix, false) + " " + z.continent.data() + " CQ " +
           std::to_string(z.cq_zone) + " ITU " + std::to_string(z.itu_zone) + " UTC" +
           utc_offset_text(z.utc_offset_min) + " " + local_time_text(now, z.utc_offset_min);
}

std::string json_string(std::string_view text) {
    const auto valid_utf8 = [](std::string_view t) {
        for (std::size_t k = 0; k < t.size();) {
            const auto c = static_cast<unsigned char>(t[k]);
            const std::size_t n = c < 0x80           ? 1
                                  : (c >> 5) == 0x6  ? 2
                                  : (c >> 4) == 0xE  ? 3
                                  : (c >> 3) == 0x1E ? 4
                                                     : 0;
            if (n == 0 || k + n > t.size() || (n == 2 && c < 0xC2)) {
                return false;
            }
            for (std::size_t j = 1; j < n; ++j) {
                if ((static_cast<unsigned char>(t[k + j]) >> 6) != 0x2) {
                    return false;
                }
            }
            k += n;
        }
        return true;
    };
    const bool utf8 = valid_utf8(text);
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

namespace {

// The station's fields, without the closing brace.
std::string json_station_fields(const Station& s) {
    return "{\"text\":" + json_string(s.text) + ",\"kind\":" + json_string(kind_name(s.kind)) +
           ",\"callsign\":" + json_string(s.callsign) + ",\"place\":" + json_string(s.place) +
           ",\"country\":" + json_string(s.country) +
           ",\"locator\":" + json_string(s.locator.data()) +
           ",\"latitude\":" + number("%.8f", s.latitude_deg) +
           ",\"longitude\":" + number("%.8f", -s.west_longitude_deg + 0.0);
}

// The target's fields and what cty.dat tells of it.
std::string json_target(const Station& s, std::optional<std::time_t> now) {
    if (!s.zones) {
        return json_station_fields(s) +
               ",\"entity\":null,\"continent\":null,\"cq_zone\":null,\"itu_zone\":null,"
               "\"utc_offset\":null,\"local_time\":null}";
    }
    const CallZones& z = *s.zones;
    return json_station_fields(s) + ",\"entity\":" + json_string(z.entity) +
           ",\"continent\":" + json_string(z.continent.data()) +
           ",\"cq_zone\":" + std::to_string(z.cq_zone) +
           ",\"itu_zone\":" + std::to_string(z.itu_zone) +
           ",\"utc_offset\":" + number("%g", z.utc_offset_min / 60.0) + ",\"local_time\":" +
           (now ? json_string(local_time_text(*now, z.utc_offset_min)) : "null") + "}";
}

std::string json_home(const Station& s, const HomeFiles& files) {
    return json_station_fields(s) + ",\"folder\":" + json_string(files.folder) +
           ",\"cty_version\":" + (files.cty_version ? json_string(*files.cty_version) : "null") +
           "}";
}

std::string json_path(const Path& p, DistanceUnit first) {
    const std::string mi = "\"mi\":" + number("%.4f", p.distance_mi);
    const std::string km = "\"km\":" + number("%.4f", p.distance_km);
    return "{\"bearing\":" + (p.has_bearing ? bearing_number("%.6f", p.bearing_deg) : "null") +
           "," + (first == DistanceUnit::km ? km + "," + mi : mi + "," + km) + "}";
}

}  // namespace

std::string text_line(const Station& target, const Paths& p, DistanceUnit first) {
    return shown(target.text, false) + " = " + what(target) + "  SP " + bearing_text(p.short_path) +
           "  LP " + bearing_text(p.long_path) + "  SP " + distances(p.short_path, first) +
           "  LP " + distances(p.long_path, first);
}

std::string home_sun_line(const Station& home, std::time_t at) {
    return "Home " + shown(home.text, false) + " = " + what(home) + sun_text(home, at);
}

std::string json_line(const Station& home, const Station& target, const Paths& p,
                      DistanceUnit first, const HomeFiles& files, std::optional<std::time_t> now,
                      std::optional<std::time_t> sun_at) {
    // The sun's object goes last in each, the other keys as they are.
    const auto with_sun = [&](std::string object, const Station& s) {
        if (sun_at) {
            object.pop_back();
            object += ",\"sun\":" + sun_json(s, *sun_at) + "}";
        }
        return object;
    };
    return "{\"home\":" + with_sun(json_home(home, files), home) +
           ",\"target\":" + with_sun(json_target(target, now), target) +
           ",\"unit\":" + json_string(first == DistanceUnit::km ? "km" : "mi") +
           ",\"short_path\":" + json_path(p.short_path, first) +
           ",\"long_path\":" + json_path(p.long_path, first) + "}";
}
