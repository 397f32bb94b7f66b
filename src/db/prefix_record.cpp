#include "db/prefix_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
    const std::int32_t e = cty_first_entry(cty, text, false, dxcc_only);
    return e >= 0 && cty.prefixes.entries[static_cast<std::size_t>(e)].entity == entity;
}

std::string primary_of(const CtyTable& cty, std::int16_t entity) {
    const CtyEntity& e = cty.entities[static_cast<std::size_t>(entity)];
    return upper_field(e.primary.data(), e.primary.size());
}

enum class Claim { none, own, area };

// How record callsign r stands for entity: as its primary or one of its alias prefixes
// (whatever digit it ends in), as either followed by a call-area digit, or not at all.
// primary is the entity's in upper case; named, the entity the longest alias prefix of r
// names among the entity's kind (DXCC entities only for a DXCC one).
Claim claim_of(const CtyTable& cty, const std::string& r, std::int16_t entity,
               const std::string& primary, std::int16_t named) {
    const bool dxcc_only = !cty.entities[static_cast<std::size_t>(entity)].wae_only;
    if (r == primary) {
        return Claim::own;
    }
    if (r.empty() || named != entity) {
        return Claim::none;
    }
    if (alias_of(cty, r, entity, dxcc_only)) {
        return Claim::own;
    }
    const char last = r.back();
    if (last < '0' || last > '9') {
        return Claim::none;
    }
    const std::string stem = r.substr(0, r.size() - 1);
    return stem == primary || alias_of(cty, stem, entity, dxcc_only) ? Claim::area : Claim::none;
}

// A record that stands for an entity, and how.
struct Claimant {
    std::int16_t record;
    Claim claim;
    bool primary;          // the entity's primary prefix itself
    std::string callsign;  // upper case
};

// Who wins among the records that stand for the call's entity: the record's place in the
// ranking, and the record.
struct Best {
    std::int16_t record = -1;
    std::tuple<std::size_t, bool, bool, bool, std::size_t, bool, std::size_t> rank{};
};

// A claimant of the call's own entity, or of the DXCC entity it lies in, weighed against the
// best so far.
void weigh(const CtyCall& call, const Claimant& c, bool own_entity, Best& best) {
    const std::string& r = c.callsign;
    const bool area = call.area_digit != '\0' && r.back() == call.area_digit;
    const bool fits = call.location.starts_with(r);
    // A record of another call area stands for that area only.
    if (c.claim == Claim::area && !area && !fits) {
        return;
    }
    // One the call begins with that goes on past its area digit (UA0A for UA0ABC) names a
    // region within the area.
    const bool past = fits && call.area_at != std::string::npos && r.size() > call.area_at + 1;
    // Of the records the call begins with, the longest; of the others, the primary.
    const auto rank = std::make_tuple(past ? r.size() : 0, area, fits, own_entity,
                                      fits ? r.size() : 0, c.primary, r.size());
    if (best.record < 0 || rank > best.rank) {
        best.record = c.record;
        best.rank = rank;
    }
}

Claimant claimant(const CtyTable& cty, const locations* table, int k, std::int16_t entity) {
    std::string r = upper_field(table[k].callsign.data(), table[k].callsign.size());
    const std::string primary = primary_of(cty, entity);
    const bool dxcc_only = !cty.entities[static_cast<std::size_t>(entity)].wae_only;
    const Claim claim = claim_of(cty, r, entity, primary, cty_prefix_entity(cty, r, dxcc_only));
    const bool is_primary = r == primary;
    return {static_cast<std::int16_t>(k), claim, is_primary, std::move(r)};
}

// The callsign field as one number, to tell cheaply whether a table still holds the records
// an index was built from.
std::uint64_t callsign_key(const locations& r) {
    // One load of the record's first eight bytes, the field and the city's first byte
    // masked off (the record is little-endian); seven byte-wide copies would stall the
    // check on every record.
    static_assert(sizeof r.callsign == 7 && sizeof(locations) >= 8);
    std::uint64_t key = 0;
    std::memcpy(&key, &r, sizeof key);
    return key & 0x00ff'ffff'ffff'ffffULL;
}

}  // namespace

// The records that stand for each entity, built from the callsigns of one record table: a
// record claims an entity only as its primary prefix or through the entity an alias prefix
// of its own callsign names, so the others are never examined.
struct PrefixIndex {
    std::vector<std::uint64_t> callsigns;          // callsign_key of the records it was built from
    std::vector<std::vector<Claimant>> by_entity;  // in table order; empty until built
};

namespace {

bool built_from(const PrefixIndex& index, const locations* table, int count) {
    if (index.callsigns.size() != static_cast<std::size_t>(count)) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        if (index.callsigns[static_cast<std::size_t>(k)] != callsign_key(table[k])) {
            return false;
        }
    }
    return true;
}

// A text of up to eight characters as one number, to find it among others cheaply.
std::uint64_t text_key(const std::string& text) {
    std::uint64_t key = 0;
    std::memcpy(&key, text.data(), std::min(text.size(), sizeof key));
    return key;
}

// What cty_prefix_entity gives for r over every entity and over DXCC entities only, in one
// walk down its lengths.
std::pair<std::int16_t, std::int16_t> prefix_entities(const CtyTable& cty, std::string_view r) {
    const auto entity_of = [&cty](std::int32_t entry) {
        return cty.prefixes.entries[static_cast<std::size_t>(entry)].entity;
    };
    std::int16_t any = -1;
    std::int16_t dxcc = -1;
    for (std::size_t n = r.size(); n > 0 && dxcc < 0; --n) {
        const std::int32_t first = cty_first_entry(cty, r.substr(0, n), false, false);
        if (first < 0) {
            continue;
        }
        any = any < 0 ? entity_of(first) : any;
        if (!cty.entities[static_cast<std::size_t>(entity_of(first))].wae_only) {
            dxcc = entity_of(first);
        } else if (const std::int32_t d = cty_first_entry(cty, r.substr(0, n), false, true);
                   d >= 0) {
            dxcc = entity_of(d);
        }
    }
    return {any, dxcc};
}

std::shared_ptr<const PrefixIndex> build_index(const CtyTable& cty, const locations* table,
                                               int count) {
    auto index = std::make_shared<PrefixIndex>();
    index->callsigns.resize(static_cast<std::size_t>(count));
    index->by_entity.resize(cty.entities.size());
    // The primary prefixes in upper case, and the entities sorted by those short enough to
    // be a record's callsign, for the records that are one.
    std::vector<std::string> primaries(cty.entities.size());
    std::vector<std::pair<std::uint64_t, std::int16_t>> by_primary;
    for (std::size_t e = 0; e < cty.entities.size(); ++e) {
        primaries[e] = primary_of(cty, static_cast<std::int16_t>(e));
        if (primaries[e].size() < sizeof(locations::callsign)) {
            by_primary.emplace_back(text_key(primaries[e]), static_cast<std::int16_t>(e));
        }
    }
    std::sort(by_primary.begin(), by_primary.end());
    std::vector<std::int16_t> claimed;
    for (int k = 0; k < count; ++k) {
        index->callsigns[static_cast<std::size_t>(k)] = callsign_key(table[k]);
        const std::string r = upper_field(table[k].callsign.data(), table[k].callsign.size());
        const auto [any, dxcc] = prefix_entities(cty, r);
        claimed.assign({dxcc, any});
        const std::uint64_t key = text_key(r);
        for (auto it = std::lower_bound(by_primary.begin(), by_primary.end(),
                                        std::pair{key, std::int16_t{-1}});
             it != by_primary.end() && it->first == key; ++it) {
            claimed.push_back(it->second);
        }
        std::sort(claimed.begin(), claimed.end());
        claimed.erase(std::unique(claimed.begin(), claimed.end()), claimed.end());
        for (const std::int16_t e : claimed) {
            if (e < 0) {
                continue;
            }
            const std::string& primary = primaries[static_cast<std::size_t>(e)];
            const std::int16_t named =
                cty.entities[static_cast<std::size_t>(e)].wae_only ? any : dxcc;
            if (const Claim claim = claim_of(cty, r, e, primary, named); claim != Claim::none) {
                index->by_entity[static_cast<std::size_t>(e)].push_back(
                    {static_cast<std::int16_t>(k), claim, r == primary, r});
            }
        }
    }
    return index;
}

// The records' callsigns alone, for a table asked about once.
std::shared_ptr<const PrefixIndex> records_seen(const locations* table, int count) {
    auto index = std::make_shared<PrefixIndex>();
    index->callsigns.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        index->callsigns[static_cast<std::size_t>(k)] = callsign_key(table[k]);
    }
    return index;
}

const std::vector<Claimant>& claimants(const PrefixIndex& index, std::int16_t entity) {
    static const std::vector<Claimant> none;
    return entity < 0 ? none : index.by_entity[static_cast<std::size_t>(entity)];
}

}  // namespace

std::int16_t prefix_record(const CtyTable& cty, const CtyCall& call, const locations* table,
                           int count) {
    // Built again whenever the records differ from those it was built from: loaded, added,
    // changed, deleted or sorted. One lookup costs less by examining every record than the
    // index does, so it is built once the same records are asked about again.
    if (!cty.prefix_index || !built_from(*cty.prefix_index, table, count)) {
        cty.prefix_index = records_seen(table, count);
        return prefix_record_by_scan(cty, call, table, count);
    }
    if (cty.prefix_index->by_entity.empty()) {
        cty.prefix_index = build_index(cty, table, count);
    }
    const auto& own = claimants(*cty.prefix_index, call.entity);
    const auto& dxcc =
        claimants(*cty.prefix_index, call.dxcc == call.entity ? std::int16_t{-1} : call.dxcc);
    // Both lists in table order, as a scan meets the records; a record of both stands for
    // the call's own entity.
    Best best;
    auto a = own.begin();
    auto b = dxcc.begin();
    while (a != own.end() || b != dxcc.end()) {
        if (b == dxcc.end() || (a != own.end() && a->record <= b->record)) {
            if (b != dxcc.end() && b->record == a->record) {
                ++b;
            }
            weigh(call, *a++, true, best);
        } else {
            weigh(call, *b++, false, best);
        }
    }
    return best.record;
}

std::int16_t prefix_record_by_scan(const CtyTable& cty, const CtyCall& call, const locations* table,
                                   int count) {
    const std::int16_t dxcc = call.dxcc == call.entity ? std::int16_t{-1} : call.dxcc;
    Best best;
    for (int k = 0; k < count; ++k) {
        for (const std::int16_t entity : {call.entity, dxcc}) {
            if (entity < 0) {
                continue;
            }
            if (const Claimant c = claimant(cty, table, k, entity); c.claim != Claim::none) {
                weigh(call, c, entity == call.entity, best);
                break;
            }
        }
    }
    return best.record;
}
