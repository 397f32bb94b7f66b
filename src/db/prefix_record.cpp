#include "db/prefix_record.h"

#include <array>
#include <cstring>
#include <string>
#include <tuple>

namespace {

std::string upper_field(const char* text, std::size_t size) {
    std::string s(text, strnlen(text, size));
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

// An alias prefix (not a whole call) that cty.dat gives to entity; the first entry of a
// text decides, as the file's readers do.
bool alias_of(const CtyTable& cty, const std::string& text, std::int16_t entity, bool dxcc_only) {
    const auto it = cty.aliases.find(text);
    if (it == cty.aliases.end()) {
        return false;
    }
    const std::int32_t e = dxcc_only ? it->second.dxcc : it->second.any;
    return e >= 0 && cty.prefixes[static_cast<std::size_t>(e)].entity == entity;
}

std::string primary_of(const CtyTable& cty, std::int16_t entity) {
    const CtyEntity& e = cty.entities[static_cast<std::size_t>(entity)];
    return upper_field(e.primary.data(), e.primary.size());
}

bool is_primary(const CtyTable& cty, const std::string& r, std::int16_t entity) {
    return r == primary_of(cty, entity);
}

enum class Claim { none, own, area };

// How record callsign r stands for entity: as its primary or one of its alias prefixes
// (whatever digit it ends in), as either followed by a call-area digit, or not at all.
Claim claim_of(const CtyTable& cty, const std::string& r, std::int16_t entity) {
    const CtyEntity& e = cty.entities[static_cast<std::size_t>(entity)];
    const std::string primary = primary_of(cty, entity);
    if (r == primary) {
        return Claim::own;
    }
    if (r.empty() || cty_prefix_entity(cty, r, !e.wae_only) != entity) {
        return Claim::none;
    }
    if (alias_of(cty, r, entity, !e.wae_only)) {
        return Claim::own;
    }
    const char last = r.back();
    if (last < '0' || last > '9') {
        return Claim::none;
    }
    const std::string stem = r.substr(0, r.size() - 1);
    return stem == primary || alias_of(cty, stem, entity, !e.wae_only) ? Claim::area : Claim::none;
}

}  // namespace

std::int16_t prefix_record(const CtyTable& cty, const CtyCall& call, const locations* table,
                           int count) {
    const std::array<std::int16_t, 2> entities = {call.entity, call.dxcc};
    std::int16_t best = -1;
    std::tuple<std::size_t, bool, bool, bool, std::size_t, bool, std::size_t> best_rank{};
    for (int k = 0; k < count; ++k) {
        const std::string r = upper_field(table[k].callsign.data(), table[k].callsign.size());
        for (std::size_t which = 0; which < entities.size(); ++which) {
            const std::int16_t entity = entities[which];
            if (entity < 0 || (which == 1 && entity == call.entity)) {
                continue;
            }
            const Claim claim = claim_of(cty, r, entity);
            if (claim == Claim::none) {
                continue;
            }
            const bool area = call.area_digit != '\0' && r.back() == call.area_digit;
            const bool fits = call.location.starts_with(r);
            // A record of another call area stands for that area only.
            if (claim == Claim::area && !area && !fits) {
                break;
            }
            // One the call begins with that goes on past its area digit (UA0A for UA0ABC)
            // names a region within the area.
            const bool past =
                fits && call.area_at != std::string::npos && r.size() > call.area_at + 1;
            // Of the records the call begins with, the longest; of the others, the primary.
            const auto rank =
                std::make_tuple(past ? r.size() : 0, area, fits, which == 0, fits ? r.size() : 0,
                                is_primary(cty, r, entity), r.size());
            if (best < 0 || rank > best_rank) {
                best = static_cast<std::int16_t>(k);
                best_rank = rank;
            }
            break;
        }
    }
    return best;
}
