#include "db/cty.h"

#include <algorithm>
#include <array>

#include "db/cty_chars.h"

namespace {

std::string upper(std::string_view text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), to_upper);
    return s;
}

std::int32_t exact_entry(const CtyTable& table, const std::string& call, bool dxcc_only) {
    return cty_first_entry(table, call, true, dxcc_only);
}

std::int32_t prefix_entry(const CtyTable& table, std::string_view text, bool dxcc_only) {
    for (std::size_t n = text.size(); n > 0; --n) {
        if (const std::int32_t entry = cty_first_entry(table, text.substr(0, n), false, dxcc_only);
            entry >= 0) {
            return entry;
        }
    }
    return -1;
}

// PREFIX DIGIT SUFFIX: a prefix of 1 to 3 letters and digits with a letter in it, one
// digit, 1 to 4 letters; 4 characters at least.
bool plain_call(std::string_view s) {
    if (s.size() < 4) {
        return false;
    }
    std::size_t suffix = s.size();
    while (suffix > 0 && is_upper(to_upper(s[suffix - 1]))) {
        --suffix;
    }
    const std::size_t letters = s.size() - suffix;
    if (letters < 1 || letters > 4 || suffix < 2 || !is_digit(s[suffix - 1])) {
        return false;
    }
    const std::string_view prefix = s.substr(0, suffix - 1);
    return prefix.size() <= 3 &&
           std::all_of(prefix.begin(), prefix.end(),
                       [](char c) { return is_upper(to_upper(c)) || is_digit(c); }) &&
           std::any_of(prefix.begin(), prefix.end(), [](char c) { return is_upper(to_upper(c)); });
}

std::vector<std::string> split(const std::string& call) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = call.find('/', start);
        parts.push_back(call.substr(start, slash - start));
        if (slash == std::string::npos) {
            return parts;
        }
        start = slash + 1;
    }
}

std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) {
        s += (s.empty() ? "" : "/") + p;
    }
    return s;
}

std::int16_t entity_of(const CtyTable& table, std::int32_t entry) {
    return entry < 0 ? static_cast<std::int16_t>(-1)
                     : table.prefixes.entries[static_cast<std::size_t>(entry)].entity;
}

// KG4 is Guantanamo Bay's only with a two-letter suffix (KG4AB); loggers count KG4A and
// KG4ABC for the USA, as their K says.
bool kg4_of_the_usa(std::string_view location) {
    return location.size() != 5 && location.starts_with("KG4") && plain_call(location) &&
           std::all_of(location.begin() + 3, location.end(), [](char c) { return is_upper(c); });
}

// The entry the longest prefix of a call or portable prefix picks.
std::int32_t location_entry(const CtyTable& table, std::string_view location) {
    return prefix_entry(table, kg4_of_the_usa(location) ? location.substr(0, 2) : location, false);
}

// K, N, W and AA to AL: the USA's calls, its territories' (KH6, KL7, KP4, ...) included.
bool us_call(std::string_view call) {
    return call.size() > 1 && (call[0] == 'K' || call[0] == 'N' || call[0] == 'W' ||
                               (call[0] == 'A' && call[1] >= 'A' && call[1] <= 'L'));
}

// The part of a portable form that says where the station is.
std::optional<std::string> location_of(const CtyTable& table,
                                       const std::vector<std::string>& parts) {
    if (parts.size() == 1) {
        return parts[0];
    }
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const std::string& a = parts[0];
    const std::string& b = parts[1];
    if (b.size() == 1 && is_digit(b[0])) {
        // CALL/n: the same call in call area n.
        const std::size_t k = a.find_last_of("0123456789");
        if (k == std::string::npos) {
            return std::nullopt;
        }
        std::string moved = a;
        moved[k] = b[0];
        // A US call's /n is call district n of the 48 states; a territory is signed with its
        // prefix (/KH2), so KH6ABC/2 is not Guam.
        const std::string district{'W', b[0]};
        const std::int16_t states = entity_of(table, location_entry(table, district));
        if (us_call(a) && states >= 0 && entity_of(table, location_entry(table, moved)) != states) {
            moved = district + a.substr(k + 1);
        }
        return moved;
    }
    const bool a_call = plain_call(a);
    const bool b_call = plain_call(b);
    if (a_call != b_call) {
        return a_call ? b : a;
    }
    return b.size() < a.size() ? b : a;
}

// The part of an exact call that says where it is: the call moved by /n, or the portable
// location, or else a prefix and then a call of the entry entity's own (VE2 of VE2/W5GED,
// BY1PK of DL5MC/BY1PK); the call itself when there is none.
std::string exact_area_part(const CtyTable& table, std::int32_t entry, const std::string& call,
                            const std::optional<std::string>& where,
                            const std::vector<std::string>& parts) {
    const std::int16_t entity = entity_of(table, entry);
    const auto own = [&](const std::string& part) {
        return entity_of(table, location_entry(table, part)) == entity;
    };
    const bool moved = parts.size() == 2 && parts[1].size() == 1 && is_digit(parts[1][0]);
    if (where && (moved || own(*where))) {
        return *where;
    }
    for (const bool calls : {false, true}) {
        for (const std::string& part : parts) {
            if (plain_call(part) == calls && own(part)) {
                return part;
            }
        }
    }
    return call;
}

// area_part: where the station is; its last digit is the call area.
CtyCall decided(const CtyTable& table, std::int32_t entry, std::string location,
                const std::string& area_part, bool exact) {
    CtyCall found{};
    found.entry = entry;
    found.entity = entity_of(table, entry);
    found.dxcc = found.entity;
    if (table.entities[static_cast<std::size_t>(found.entity)].wae_only) {
        // A WAE-only entity lies inside a DXCC one: the same call with those entries left out.
        std::int32_t parent = exact ? exact_entry(table, location, true) : -1;
        if (parent < 0) {
            parent = prefix_entry(table, location, true);
        }
        found.dxcc = entity_of(table, parent);
    }
    const std::size_t k = area_part.find_last_of("0123456789");
    found.area_digit = k == std::string::npos ? '\0' : area_part[k];
    found.area_at =
        k != std::string::npos && location.starts_with(area_part) ? k : std::string::npos;
    found.location = std::move(location);
    return found;
}

// Suffixes that say how the station works, not where: portable, mobile, low power,
// lighthouse, a second address, a beacon.
bool operating_suffix(const std::string& part) {
    static constexpr std::array<std::string_view, 7> kSuffixes = {"P",  "M", "QRP", "QRPP",
                                                                  "LH", "A", "B"};
    return std::find(kSuffixes.begin(), kSuffixes.end(), part) != kSuffixes.end();
}

bool at_sea_or_in_the_air(const std::vector<std::string>& parts) {
    return parts.size() > 1 && (parts.back() == "MM" || parts.back() == "AM");
}

}  // namespace

bool callsign_shaped(std::string_view text) {
    if (text.find('/') == std::string_view::npos) {
        return plain_call(text);
    }
    const std::vector<std::string> parts = split(std::string(text));
    if (parts.size() > 3) {
        return false;
    }
    for (const std::string& p : parts) {
        if (p.empty() || !callsign_chars(p)) {
            return false;
        }
    }
    return std::any_of(parts.begin(), parts.end(),
                       [](const std::string& p) { return plain_call(p); });
}

std::optional<CtyCall> cty_find_call(const CtyTable& table, std::string_view typed) {
    if (!callsign_shaped(typed)) {
        return std::nullopt;
    }
    const std::string call = upper(typed);
    std::vector<std::string> parts = split(call);
    while (parts.size() > 1 && operating_suffix(parts.back())) {
        parts.pop_back();
    }
    const bool moving = at_sea_or_in_the_air(parts);
    std::vector<std::string> placed = parts;
    if (moving) {
        placed.pop_back();
    }
    const auto location = location_of(table, placed);
    if (const std::int32_t e = exact_entry(table, call, false); e >= 0) {
        return decided(table, e, call, exact_area_part(table, e, call, location, placed), true);
    }
    if (moving) {
        return std::nullopt;
    }
    const std::string base = join(parts);
    if (const std::int32_t e = base == call ? -1 : exact_entry(table, base, false); e >= 0) {
        return decided(table, e, base, exact_area_part(table, e, base, location, placed), true);
    }
    if (!location) {
        return std::nullopt;
    }
    const std::int32_t e = location_entry(table, *location);
    if (e < 0) {
        return std::nullopt;
    }
    return decided(table, e, *location, *location, false);
}

std::int16_t cty_prefix_entity(const CtyTable& table, std::string_view text, bool dxcc_only) {
    return entity_of(table, prefix_entry(table, text, dxcc_only));
}
