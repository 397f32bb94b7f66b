#include "db/prefix_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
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

// Who wins among the records that stand for the call's entity: the record's place in the
// ranking, and the record.
struct Best {
    std::int16_t record = -1;
    std::tuple<std::size_t, bool, bool, bool, std::size_t, bool, std::size_t> rank{};
};

// Record k weighed against the best so far.
void weigh(const CtyTable& cty, const CtyCall& call, const locations* table, int k, Best& best) {
    const std::array<std::int16_t, 2> entities = {call.entity, call.dxcc};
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
            return;
        }
        // One the call begins with that goes on past its area digit (UA0A for UA0ABC)
        // names a region within the area.
        const bool past = fits && call.area_at != std::string::npos && r.size() > call.area_at + 1;
        // Of the records the call begins with, the longest; of the others, the primary.
        const auto rank =
            std::make_tuple(past ? r.size() : 0, area, fits, which == 0, fits ? r.size() : 0,
                            is_primary(cty, r, entity), r.size());
        if (best.record < 0 || rank > best.rank) {
            best.record = static_cast<std::int16_t>(k);
            best.rank = rank;
        }
        return;
    }
}

}  // namespace

// The records that may stand for each entity, built from the callsigns of one record table:
// a record claims an entity only as its primary prefix or through the entity an alias
// prefix of its own callsign names, so every other record is passed over.
struct PrefixIndex {
    using Callsign = std::array<char, sizeof(locations::callsign)>;
    std::vector<Callsign> callsigns;  // of the records it was built from
    std::vector<std::vector<std::int16_t>> by_entity;
};

namespace {

bool built_from(const PrefixIndex& index, const locations* table, int count) {
    if (index.callsigns.size() != static_cast<std::size_t>(count)) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        if (std::memcmp(index.callsigns[static_cast<std::size_t>(k)].data(),
                        table[k].callsign.data(), sizeof(PrefixIndex::Callsign)) != 0) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<const PrefixIndex> build_index(const CtyTable& cty, const locations* table,
                                               int count) {
    auto index = std::make_shared<PrefixIndex>();
    index->callsigns.resize(static_cast<std::size_t>(count));
    index->by_entity.resize(cty.entities.size());
    std::unordered_map<std::string, std::vector<std::int16_t>> by_primary;
    for (std::size_t e = 0; e < cty.entities.size(); ++e) {
        by_primary[primary_of(cty, static_cast<std::int16_t>(e))].push_back(
            static_cast<std::int16_t>(e));
    }
    for (int k = 0; k < count; ++k) {
        index->callsigns[static_cast<std::size_t>(k)] = table[k].callsign;
        const std::string r = upper_field(table[k].callsign.data(), table[k].callsign.size());
        std::vector<std::int16_t> claimed = {cty_prefix_entity(cty, r, true),
                                             cty_prefix_entity(cty, r, false)};
        if (const auto it = by_primary.find(r); it != by_primary.end()) {
            claimed.insert(claimed.end(), it->second.begin(), it->second.end());
        }
        std::sort(claimed.begin(), claimed.end());
        claimed.erase(std::unique(claimed.begin(), claimed.end()), claimed.end());
        for (const std::int16_t e : claimed) {
            if (e >= 0) {
                index->by_entity[static_cast<std::size_t>(e)].push_back(
                    static_cast<std::int16_t>(k));
            }
        }
    }
    return index;
}

const std::vector<std::int16_t>& candidates(const PrefixIndex& index, std::int16_t entity) {
    static const std::vector<std::int16_t> none;
    return entity < 0 ? none : index.by_entity[static_cast<std::size_t>(entity)];
}

}  // namespace

std::int16_t prefix_record(const CtyTable& cty, const CtyCall& call, const locations* table,
                           int count) {
    // Built again whenever the records differ from those it was built from: loaded, added,
    // changed, deleted or sorted.
    if (!cty.prefix_index || !built_from(*cty.prefix_index, table, count)) {
        cty.prefix_index = build_index(cty, table, count);
    }
    const auto& own = candidates(*cty.prefix_index, call.entity);
    const auto& dxcc = candidates(*cty.prefix_index, call.dxcc);
    // Both lists in table order, as the scan meets the records.
    Best best;
    auto a = own.begin();
    auto b = dxcc.begin();
    while (a != own.end() || b != dxcc.end()) {
        std::int16_t k = 0;
        if (b == dxcc.end() || (a != own.end() && *a < *b)) {
            k = *a++;
        } else if (a == own.end() || *b < *a) {
            k = *b++;
        } else {
            k = *a++;
            ++b;
        }
        weigh(cty, call, table, k, best);
    }
    return best.record;
}

std::int16_t prefix_record_by_scan(const CtyTable& cty, const CtyCall& call, const locations* table,
                                   int count) {
    Best best;
    for (int k = 0; k < count; ++k) {
        weigh(cty, call, table, k, best);
    }
    return best.record;
}
