// The country file cty.dat as loggers read it (the format of the country-files project,
// shipped by Debian's hamradio-files), and the entity a callsign counts for.
//
// Each entity is a header line of eight fields, each ended by ':' (name, CQ zone, ITU zone,
// continent, latitude, longitude West positive, offset from GMT, primary prefix, a leading
// '*' marking an entity of the WAE list only), then its alias prefixes separated by commas
// or line ends and closed by ';'. An alias preceded by '=' is a whole callsign. After an
// alias, (n) overrides the CQ zone, [n] the ITU zone, <lat/lon> the position, {aa} the
// continent and ~n~ the offset from GMT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kCtyNameBytes = 40;
inline constexpr std::size_t kCtyPrimaryBytes = 12;
inline constexpr std::size_t kCtyPrefixBytes = 32;

struct CtyEntity {
    std::array<char, kCtyNameBytes> name;
    std::int16_t cq_zone;
    std::int16_t itu_zone;
    std::array<char, 3> continent;               // "EU", "NA", ...
    double latitude;                             // degrees, North positive
    double longitude;                            // degrees, West positive
    double gmt_offset_h;                         // hours, as the file gives it (5.0 for New York)
    std::array<char, kCtyPrimaryBytes> primary;  // as written, without the '*': "3D2/c"
    bool wae_only;                               // '*': counts for the WAE list, not for DXCC
};

struct CtyPrefix {
    std::array<char, kCtyPrefixBytes> text;  // upper case, overrides taken off
    bool exact;                              // '=': this whole callsign only
    std::int16_t entity;                     // index into CtyTable::entities
    // Overrides of the entity's values for calls this entry decides; 0 or false for none.
    std::int16_t cq_zone;
    std::int16_t itu_zone;
    std::array<char, 3> continent;
    bool has_position;
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive
    bool has_gmt_offset;
    double gmt_offset_h;
};

// One alias as the table keeps it: where its text lies in the file's bytes.
struct CtyEntry {
    std::uint32_t at;   // the call text, in upper case, its overrides right behind it
    std::uint8_t size;  // of the call text
    bool exact;         // '=': this whole callsign only
    std::int16_t entity;
};

// The aliases in file order, as places in the file's own bytes: the table holds the file
// once and no string or override values per alias. An alias is read out whole, its
// overrides with it, when asked for.
struct CtyPrefixes {
    std::string bytes;  // the file, with the call texts of its aliases in upper case
    std::vector<CtyEntry> entries;

    std::size_t size() const { return entries.size(); }
    CtyPrefix operator[](std::size_t k) const;
    std::string_view text(std::size_t k) const {
        return {bytes.data() + entries[k].at, entries[k].size};
    }

    struct Iterator {
        const CtyPrefixes* list;
        std::size_t k;
        CtyPrefix operator*() const { return (*list)[k]; }
        Iterator& operator++() {
            ++k;
            return *this;
        }
        bool operator==(const Iterator&) const = default;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, entries.size()}; }
};

struct PrefixIndex;

struct CtyTable {
    std::vector<CtyEntity> entities;
    CtyPrefixes prefixes;  // in file order
    // The aliases by their text: open addressing, each slot the alias's number plus one (0
    // for none) with high bits of its text's hash above it. Along a probe sequence the
    // aliases of one text stand in file order.
    std::vector<std::uint32_t> prefix_slots;
    std::uint32_t slot_entry_mask = 0;
    // The same for the whole calls, most of the file, made once enough calls were looked up
    // to pay for them; until then a call is looked for along the aliases.
    mutable std::vector<std::uint32_t> exact_slots;
    mutable int exact_lookups = 0;
    // prefix_record's index of the records it was last given, kept with the table it was
    // built against.
    mutable std::shared_ptr<const PrefixIndex> prefix_index;
};

struct CtyError {
    int line;  // 1-based line of the file where reading stopped
    std::string what;
};

// Reads the text of a cty.dat; nothing when any part of it is not in the format, with the
// line and the reason in *error.
std::optional<CtyTable> parse_cty(std::string_view text, CtyError* error);
// The same, the table keeping text itself rather than a copy of it.
std::optional<CtyTable> parse_cty_in_place(std::string text, CtyError* error);

// The first alias of text in file order, among whole calls (exact) or prefixes, over every
// entity or over DXCC entities only; -1 where there is none. A text listed twice counts for
// the first entity. text is upper case.
std::int32_t cty_first_entry(const CtyTable& table, std::string_view text, bool exact,
                             bool dxcc_only);

// Text with the shape of a complete callsign: a prefix of 1 to 3 letters and digits with a
// letter in it, a digit and a suffix of 1 to 4 letters, at least 4 characters; or a form
// with '/' of two or three parts, one of them such a callsign. Letters in either case.
bool callsign_shaped(std::string_view text);

// Where a callsign puts its station.
struct CtyCall {
    std::int16_t entity;   // the entity of the deciding entry, a WAE-only one included
    std::int16_t dxcc;     // the DXCC entity: entity itself, or the one it lies in
    std::int32_t entry;    // the exact call or prefix entry that decided, with its overrides
    std::string location;  // upper case: the call, or the part of a portable form that
                           // names where the station is ("KL7", "W4AW" for W1AW/4)
    char area_digit;       // the call-area digit: of the part of the call that names where the
                           // station is ("2" for VE2/W5GED), '\0' when it has none
    std::size_t area_at;   // index of area_digit in location; npos when it is not there
};

// The entity a typed callsign counts for: an exact call first, the whole text and then the
// text without the operating suffixes /P, /M, /QRP, /QRPP, /LH, /A and /B; otherwise the
// longest prefix of the call, or of the prefix part of PREFIX/CALL or CALL/PREFIX, or of the
// call with its call area moved by CALL/n. A US call (K, N, W, AA to AL, their territories
// included) moved by /n is in call district n of the 48 states. KG4 calls count for
// Guantanamo Bay only with a two-letter suffix, the others for the USA. /MM and /AM
// stations are at sea or in the air and count for no entity. Case is ignored. Nothing for
// text that is not callsign-shaped or that no entry fits.
std::optional<CtyCall> cty_find_call(const CtyTable& table, std::string_view typed);

// The entity the longest alias prefix of text names (exact calls not consulted), over
// every entity or over DXCC entities only; -1 when none fits. text is upper case.
std::int16_t cty_prefix_entity(const CtyTable& table, std::string_view text, bool dxcc_only);
