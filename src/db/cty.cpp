#include "db/cty.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
char to_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string upper(std::string_view text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), to_upper);
    return s;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

template <std::size_t N>
bool copy_text(std::array<char, N>& field, std::string_view text) {
    field.fill('\0');
    if (text.size() >= N) {
        return false;
    }
    std::memcpy(field.data(), text.data(), text.size());
    return true;
}

// A whole field as a number within [low, high]; no hexadecimal, "nan" or "inf".
std::optional<double> number(std::string_view field, double low, double high) {
    field = trim(field);
    if (field.empty() || field.size() > 15 ||
        field.find_first_not_of("+-.0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string text(field);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || v < low || v > high) {
        return std::nullopt;
    }
    return v;
}

std::optional<std::int16_t> zone(std::string_view field, int high) {
    field = trim(field);
    if (field.empty() || field.size() > 2 ||
        field.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int v = std::atoi(std::string(field).c_str());
    if (v < 1 || v > high) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(v);
}

bool continent_code(std::string_view field) {
    static constexpr std::array<std::string_view, 7> kContinents = {"AF", "AN", "AS", "EU",
                                                                    "NA", "OC", "SA"};
    return std::find(kContinents.begin(), kContinents.end(), field) != kContinents.end();
}

bool is_override_open(char c) {
    return c == '(' || c == '[' || c == '<' || c == '{' || c == '~';
}

bool callsign_chars(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return is_upper(to_upper(c)) || is_digit(c) || c == '/';
    });
}

// Reads the file line by line; every failure names the line it stopped at.
class Reader {
  public:
    Reader(std::string_view text, CtyError& error) : text_(text), error_(error) {}

    std::optional<CtyTable> run() {
        // Every alias ends at a ',', a ';' or a line end: room for them all at once spares
        // the table's growth, the larger part of reading the file.
        const auto ends = static_cast<std::size_t>(std::count_if(
            text_.begin(), text_.end(), [](char c) { return c == ',' || c == ';' || c == '\n'; }));
        table_.prefixes.reserve(ends);
        table_.exact.reserve(ends);
        table_.aliases.reserve(ends / 4);
        while (next_line()) {
            const std::string_view line = trim(line_);
            if (line.empty()) {
                continue;
            }
            if (!header(line) || !alias_list()) {
                return std::nullopt;
            }
        }
        if (table_.entities.empty()) {
            fail("no entities");
            return std::nullopt;
        }
        return std::move(table_);
    }

  private:
    bool next_line() {
        if (pos_ >= text_.size()) {
            return false;
        }
        const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
        line_ = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        ++line_number_;
        return true;
    }

    bool fail(const char* what) {
        error_.line = line_number_;
        error_.what = what;
        return false;
    }

    bool header(std::string_view line) {
        std::array<std::string_view, 8> fields;
        for (std::string_view& field : fields) {
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                return fail("an entity line needs eight fields ended by ':'");
            }
            field = trim(line.substr(0, colon));
            line.remove_prefix(colon + 1);
        }
        if (!trim(line).empty()) {
            return fail("text after the primary prefix");
        }
        CtyEntity e{};
        const auto cq = zone(fields[1], 40);
        const auto itu = zone(fields[2], 90);
        const auto lat = number(fields[4], -90, 90);
        const auto lon = number(fields[5], -180, 180);
        const auto offset = number(fields[6], -24, 24);
        std::string_view primary = fields[7];
        e.wae_only = primary.starts_with('*');
        if (e.wae_only) {
            primary.remove_prefix(1);
        }
        if (fields[0].empty() || !copy_text(e.name, fields[0])) {
            return fail("entity name empty or too long");
        }
        if (!cq || !itu) {
            return fail("zone out of range");
        }
        if (!continent_code(fields[3])) {
            return fail("unknown continent");
        }
        if (!lat || !lon || !offset) {
            return fail("latitude, longitude or time offset not a number in range");
        }
        if (!callsign_chars(primary) || !copy_text(e.primary, primary)) {
            return fail("primary prefix empty, too long or with odd characters");
        }
        e.cq_zone = *cq;
        e.itu_zone = *itu;
        copy_text(e.continent, fields[3]);
        e.latitude = *lat;
        e.longitude = *lon;
        e.gmt_offset_h = *offset;
        if (table_.entities.size() >= 32000) {
            return fail("too many entities");
        }
        table_.entities.push_back(e);
        return true;
    }

    // The aliases of the last entity, over as many lines as it takes, up to ';'.
    bool alias_list() {
        for (;;) {
            if (!next_line()) {
                return fail("the last entity's prefix list does not end with ';'");
            }
            // Each alias is the text between separators, a line end also ending one.
            std::size_t start = 0;
            for (std::size_t k = 0; k < line_.size(); ++k) {
                const char c = line_[k];
                if (c != ',' && c != ';') {
                    continue;
                }
                if (!alias(trim(line_.substr(start, k - start)))) {
                    return false;
                }
                start = k + 1;
                if (c == ';') {
                    // Nothing but blanks may follow on the line.
                    return trim(line_.substr(start)).empty() || fail("text after ';'");
                }
            }
            if (!alias(trim(line_.substr(start)))) {
                return false;
            }
        }
    }

    bool alias(std::string_view token) {
        if (token.empty()) {
            return true;
        }
        CtyPrefix p{};
        p.entity = static_cast<std::int16_t>(table_.entities.size() - 1);
        p.exact = token.starts_with('=');
        if (p.exact) {
            token.remove_prefix(1);
        }
        const std::size_t call_end = static_cast<std::size_t>(
            std::find_if(token.begin(), token.end(), is_override_open) - token.begin());
        const std::string text = upper(token.substr(0, call_end));
        if (!callsign_chars(text) || !copy_text(p.text, text)) {
            return fail("a prefix empty, too long or with odd characters");
        }
        if (!overrides(token.substr(call_end), p)) {
            return false;
        }
        const auto index = static_cast<std::int32_t>(table_.prefixes.size());
        table_.prefixes.push_back(p);
        auto& index_map = p.exact ? table_.exact : table_.aliases;
        CtyFirst& first = index_map.try_emplace(text, CtyFirst{index, -1}).first->second;
        if (first.dxcc < 0 && !table_.entities.back().wae_only) {
            first.dxcc = index;
        }
        return true;
    }

    bool overrides(std::string_view rest, CtyPrefix& p) {
        while (!rest.empty()) {
            const char open = rest.front();
            const char close = open == '('   ? ')'
                               : open == '[' ? ']'
                               : open == '<' ? '>'
                               : open == '{' ? '}'
                               : open == '~' ? '~'
                                             : '\0';
            const std::size_t end = close == '\0' ? std::string_view::npos : rest.find(close, 1);
            if (end == std::string_view::npos) {
                return fail("an override not closed");
            }
            const std::string_view value = rest.substr(1, end - 1);
            rest.remove_prefix(end + 1);
            bool ok = true;
            if (open == '(') {
                const auto v = zone(value, 40);
                ok = v.has_value();
                p.cq_zone = v.value_or(0);
            } else if (open == '[') {
                const auto v = zone(value, 90);
                ok = v.has_value();
                p.itu_zone = v.value_or(0);
            } else if (open == '<') {
                const std::size_t slash = value.find('/');
                const auto lat = number(value.substr(0, slash), -90, 90);
                const auto lon = slash == std::string_view::npos
                                     ? std::nullopt
                                     : number(value.substr(slash + 1), -180, 180);
                ok = lat && lon;
                p.has_position = ok;
                p.latitude = lat.value_or(0);
                p.longitude = lon.value_or(0);
            } else if (open == '{') {
                ok = continent_code(value);
                copy_text(p.continent, ok ? value : "");
            } else {
                const auto v = number(value, -24, 24);
                ok = v.has_value();
                p.has_gmt_offset = ok;
                p.gmt_offset_h = v.value_or(0);
            }
            if (!ok) {
                return fail("an override out of range");
            }
        }
        return true;
    }

    std::string_view text_;
    CtyError& error_;
    std::size_t pos_ = 0;
    std::string_view line_;
    int line_number_ = 0;
    CtyTable table_;
};

std::int32_t first_of(const CtyFirst& f, bool dxcc_only) {
    return dxcc_only ? f.dxcc : f.any;
}

std::int32_t exact_entry(const CtyTable& table, const std::string& call, bool dxcc_only) {
    const auto it = table.exact.find(call);
    return it == table.exact.end() ? -1 : first_of(it->second, dxcc_only);
}

std::int32_t prefix_entry(const CtyTable& table, std::string_view text, bool dxcc_only) {
    for (std::size_t n = text.size(); n > 0; --n) {
        const auto it = table.aliases.find(std::string(text.substr(0, n)));
        if (it != table.aliases.end() && first_of(it->second, dxcc_only) >= 0) {
            return first_of(it->second, dxcc_only);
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
                     : table.prefixes[static_cast<std::size_t>(entry)].entity;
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

std::optional<CtyTable> parse_cty(std::string_view text, CtyError* error) {
    if (text.find('\0') != std::string_view::npos) {
        *error = {1, "not a text file"};
        return std::nullopt;
    }
    return Reader(text, *error).run();
}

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
    if (const std::int32_t e = exact_entry(table, base, false); e >= 0) {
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
