// Reading the text of cty.dat into its table: one pass over the bytes, which the table keeps.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "db/cty.h"
#include "db/cty_chars.h"
#include "db/cty_index.h"

namespace {

// Entities are numbered in 16 bits.
constexpr std::size_t kMaxEntities = 32000;

template <std::size_t N>
bool copy_text(std::array<char, N>& field, std::string_view text) {
    field.fill('\0');
    if (text.size() >= N) {
        return false;
    }
    std::memcpy(field.data(), text.data(), text.size());
    return true;
}

// A whole field as a number within [low, high]: a sign, digits and a point, as strtod reads
// them; no exponent, hexadecimal, "nan" or "inf". Fifteen characters hold at most fifteen
// digits, an integer a double holds exactly, as it does the power of ten they are divided
// by: the one rounding of that division gives strtod's own correctly rounded value.
std::optional<double> number(std::string_view field, double low, double high) {
    static constexpr std::array<double, 16> kPowersOfTen = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    field = trim(field);
    if (field.empty() || field.size() >= kPowersOfTen.size()) {
        return std::nullopt;
    }
    const bool negative = field.front() == '-';
    if (negative || field.front() == '+') {
        field.remove_prefix(1);
    }
    std::int64_t digits = 0;
    int count = 0;
    int decimals = -1;  // none before the point
    for (const char c : field) {
        if (is_digit(c)) {
            digits = digits * 10 + (c - '0');
            ++count;
            decimals += decimals >= 0 ? 1 : 0;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    const double magnitude =
        static_cast<double>(digits) / kPowersOfTen[static_cast<std::size_t>(std::max(decimals, 0))];
    const double v = negative ? -magnitude : magnitude;
    if (v < low || v > high) {
        return std::nullopt;
    }
    return v;
}

// A whole field as a zone from 1 to high; 0 for none.
std::int16_t zone(std::string_view field, int high) {
    field = trim(field);
    const bool digits =
        !field.empty() && field.size() <= 2 && is_digit(field.front()) && is_digit(field.back());
    const int v = !digits             ? 0
                  : field.size() == 1 ? field[0] - '0'
                                      : (field[0] - '0') * 10 + (field[1] - '0');
    return static_cast<std::int16_t>(v <= high ? v : 0);
}

bool continent_code(std::string_view field) {
    static constexpr std::array<std::string_view, 7> kContinents = {"AF", "AN", "AS", "EU",
                                                                    "NA", "OC", "SA"};
    return std::find(kContinents.begin(), kContinents.end(), field) != kContinents.end();
}

bool is_override_open(char c) {
    return c == '(' || c == '[' || c == '<' || c == '{' || c == '~';
}

bool ends_alias(char c) {
    return c == ',' || c == ';' || c == '\n';
}

// The overrides behind an alias's call text into p; the reason when they are not in the
// format.
const char* read_overrides(std::string_view rest, CtyPrefix& p) {
    while (!rest.empty()) {
        const char open = rest.front();
        const char close = open == '('   ? ')'
                           : open == '[' ? ']'
                           : open == '<' ? '>'
                           : open == '{' ? '}'
                           : open == '~' ? '~'
                                         : '\0';
        std::size_t end = 1;
        while (end < rest.size() && rest[end] != close) {
            ++end;
        }
        if (close == '\0' || end == rest.size()) {
            return "an override not closed";
        }
        const std::string_view value = rest.substr(1, end - 1);
        rest.remove_prefix(end + 1);
        bool ok = true;
        if (open == '(') {
            p.cq_zone = zone(value, 40);
            ok = p.cq_zone != 0;
        } else if (open == '[') {
            p.itu_zone = zone(value, 90);
            ok = p.itu_zone != 0;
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
            return "an override out of range";
        }
    }
    return nullptr;
}

// Past the zone overrides at p ("(4)[7]") when they are the whole rest of the alias, each a
// digit or two in range; nullptr for anything else, for read_overrides to decide.
const char* plain_zones(const char* p, const char* end) {
    while (p < end && (*p == '(' || *p == '[')) {
        const char close = *p == '(' ? ')' : ']';
        const int high = *p == '(' ? 40 : 90;
        int v = 0;
        if (end - p >= 3 && is_digit(p[1]) && p[2] == close) {
            v = p[1] - '0';
            p += 3;
        } else if (end - p >= 4 && is_digit(p[1]) && is_digit(p[2]) && p[3] == close) {
            v = (p[1] - '0') * 10 + (p[2] - '0');
            p += 4;
        } else {
            return nullptr;
        }
        if (v < 1 || v > high) {
            return nullptr;
        }
    }
    return p < end && !ends_alias(*p) ? nullptr : p;
}

// The overrides of the alias whose call text ends at `at`: up to its separator, blanks
// before it left out.
std::string_view overrides_at(std::string_view bytes, std::size_t at) {
    std::size_t end = at;
    while (end < bytes.size() && !ends_alias(bytes[end])) {
        ++end;
    }
    return trim(bytes.substr(at, end - at));
}

// Eight bytes as one number, the first in the lowest bits whatever the host.
std::uint64_t load_word(const char* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return std::endian::native == std::endian::little ? w : __builtin_bswap64(w);
}

void store_word(char* p, std::uint64_t w) {
    w = std::endian::native == std::endian::little ? w : __builtin_bswap64(w);
    std::memcpy(p, &w, sizeof w);
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

constexpr std::uint64_t each_byte(std::uint8_t b) {
    return 0x0101010101010101ULL * b;
}

// The high bit of each byte of v (bytes below 0x80) that is at least low (1 to 0x80): the
// sums stay within their bytes.
constexpr std::uint64_t at_least(std::uint64_t v, std::uint8_t low) {
    return (v + each_byte(static_cast<std::uint8_t>(0x80 - low))) & kHighBits;
}

// The high bit of each byte of w that is not a callsign character, and of each that is a
// lower-case letter.
std::uint64_t odd_bytes(std::uint64_t w) {
    const std::uint64_t v = w & ~kHighBits;
    const std::uint64_t folded = v | each_byte(0x20);
    const std::uint64_t digit_or_slash = at_least(v, '/') & ~at_least(v, '9' + 1);
    const std::uint64_t letter = at_least(folded, 'a') & ~at_least(folded, 'z' + 1);
    return (~(digit_or_slash | letter) & kHighBits) | (w & kHighBits);
}
std::uint64_t lower_bytes(std::uint64_t w) {
    const std::uint64_t v = w & ~kHighBits;
    return at_least(v, 'a') & ~at_least(v, 'z' + 1) & ~w & kHighBits;
}

// The run of callsign characters at p, before end, put in upper case where it stands; eight
// bytes at a time, as most calls take one such word. Returns its end.
char* upper_callsign_run(char* p, const char* end) {
    for (; end - p >= 8; p += 8) {
        const std::uint64_t w = load_word(p);
        const std::uint64_t odd = odd_bytes(w);
        const int run = odd == 0 ? 8 : std::countr_zero(odd) / 8;
        const std::uint64_t in_run =
            run == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * run)) - 1;
        if (const std::uint64_t lower = lower_bytes(w) & in_run; lower != 0) {
            store_word(p, w - (lower >> 2));
        }
        if (run < 8) {
            return p + run;
        }
    }
    for (; p < end && is_callsign_char(*p); ++p) {
        *p = to_upper(*p);
    }
    return p;
}

// Reads the file line by line, its aliases byte by byte; every failure names the line it
// stopped at. The aliases' call texts are put in upper case where they stand.
class Reader {
  public:
    Reader(CtyTable& table, CtyError& error)
        : table_(table),
          bytes_(table.prefixes.bytes.data()),
          size_(table.prefixes.bytes.size()),
          error_(error) {}

    bool run() {
        // An alias takes two bytes at the least; room for the many a file of calls holds
        // spares most of the growing, and what stays unused is never touched.
        table_.prefixes.entries.reserve(size_ / 4 + 1);
        // An entity takes a score of bytes at the least: room for them all spares the
        // copies of growing, and the room no entity fills is never touched.
        table_.entities.reserve(std::min<std::size_t>(size_ / 20 + 1, kMaxEntities));
        while (next_line()) {
            const std::string_view line = trim(line_);
            if (line.empty()) {
                continue;
            }
            if (!header(line) || !alias_list()) {
                return false;
            }
        }
        return !table_.entities.empty() || fail("no entities");
    }

  private:
    bool next_line() {
        if (pos_ >= size_) {
            return false;
        }
        const void* found = std::memchr(bytes_ + pos_, '\n', size_ - pos_);
        const std::size_t end =
            found == nullptr ? size_
                             : static_cast<std::size_t>(static_cast<const char*>(found) - bytes_);
        line_ = std::string_view(bytes_ + pos_, end - pos_);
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
        if (cq == 0 || itu == 0) {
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
        e.cq_zone = cq;
        e.itu_zone = itu;
        copy_text(e.continent, fields[3]);
        e.latitude = *lat;
        e.longitude = *lon;
        e.gmt_offset_h = *offset;
        if (table_.entities.size() >= kMaxEntities) {
            return fail("too many entities");
        }
        table_.entities.push_back(e);
        return true;
    }

    // The aliases of the last entity, over as many lines as it takes, up to ';'. Each alias
    // is the text between separators, a line end also ending one, blanks around it left out.
    bool alias_list() {
        // Local copies: the stores that put a call in upper case might otherwise alias the
        // reader's own fields, which would then be read again after each one.
        char* const bytes = bytes_;
        const char* const end = bytes + size_;
        char* p = bytes + pos_;
        int line = line_number_;
        const auto stop = [&](const char* what) {
            line_number_ = line;
            return fail(what);
        };
        const auto skip_blanks = [&] {
            while (p < end && is_blank(*p)) {
                ++p;
            }
        };
        std::vector<CtyEntry>& entries = table_.prefixes.entries;
        CtyEntry entry{};
        entry.entity = static_cast<std::int16_t>(table_.entities.size() - 1);
        for (;;) {
            if (p >= end) {
                return stop("the last entity's prefix list does not end with ';'");
            }
            ++line;
            for (;;) {
                skip_blanks();
                if (p == end) {
                    break;
                }
                if (*p == '\n') {
                    ++p;
                    break;
                }
                if (*p == ',') {
                    ++p;
                    continue;
                }
                if (*p == ';') {
                    ++p;
                    // Nothing but blanks may follow on the line.
                    skip_blanks();
                    if (p < end && *p != '\n') {
                        return stop("text after ';'");
                    }
                    pos_ = static_cast<std::size_t>(p - bytes) + 1;
                    line_number_ = line;
                    return true;
                }
                // An alias, and the next one at once while it follows its ',' directly.
                for (;;) {
                    entry.exact = *p == '=';
                    char* const start = p + (entry.exact ? 1 : 0);
                    p = upper_callsign_run(start, end);
                    const auto size = static_cast<std::size_t>(p - start);
                    const bool overrides = p < end && is_override_open(*p);
                    if (!overrides) {
                        skip_blanks();
                    }
                    // The call text runs up to the first override; anything else in it is odd.
                    if (size == 0 || size >= kCtyPrefixBytes ||
                        (!overrides && p < end && !ends_alias(*p))) {
                        return stop("a prefix empty, too long or with odd characters");
                    }
                    if (overrides) {
                        // The usual zones at once; anything else as read_overrides reads it.
                        const char* after = plain_zones(p, end);
                        if (after == nullptr) {
                            const std::string_view rest =
                                overrides_at({bytes, size_}, static_cast<std::size_t>(p - bytes));
                            CtyPrefix scratch{};
                            if (const char* why = read_overrides(rest, scratch)) {
                                return stop(why);
                            }
                            after = rest.data() + rest.size();
                        }
                        p += after - p;
                    }
                    entry.at = static_cast<std::uint32_t>(start - bytes);
                    entry.size = static_cast<std::uint8_t>(size);
                    entries.push_back(entry);
                    if (end - p < 2 || *p != ',' || !(is_callsign_char(p[1]) || p[1] == '=')) {
                        break;
                    }
                    ++p;
                }
            }
        }
    }

    CtyTable& table_;
    char* bytes_;
    std::size_t size_;
    CtyError& error_;
    std::size_t pos_ = 0;
    std::string_view line_;
    int line_number_ = 0;
};

}  // namespace

CtyPrefix CtyPrefixes::operator[](std::size_t k) const {
    const CtyEntry& entry = entries[k];
    CtyPrefix p{};
    copy_text(p.text, text(k));
    p.exact = entry.exact;
    p.entity = entry.entity;
    // In the format: the table was read.
    read_overrides(overrides_at(bytes, entry.at + std::size_t{entry.size}), p);
    return p;
}

std::optional<CtyTable> parse_cty_in_place(std::string text, CtyError* error) {
    if (text.find('\0') != std::string::npos) {
        *error = {1, "not a text file"};
        return std::nullopt;
    }
    // The table's places in the text are 32-bit.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        *error = {1, "far larger than a country file"};
        return std::nullopt;
    }
    CtyTable table;
    table.prefixes.bytes = std::move(text);
    if (!Reader(table, *error).run()) {
        return std::nullopt;
    }
    index_cty_prefixes(table);
    return table;
}

std::optional<CtyTable> parse_cty(std::string_view text, CtyError* error) {
    return parse_cty_in_place(std::string(text), error);
}
