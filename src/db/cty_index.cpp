// The index of cty.dat's aliases by their text.
#include "db/cty_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

namespace {

std::uint64_t load64(const char* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t load32(const char* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A text of up to 31 characters and whether it is a whole call, as one number: cheap, and
// with high bits that differ for the texts of a file. Its words are read where the text
// lies, overlapping rather than past its end.
std::uint64_t text_hash(std::string_view text, bool exact) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 16) {
        a = load64(p) ^ load64(p + n - 16) * 0xc4ceb9fe1a85ec53ULL;
        b = load64(p + 8) ^ load64(p + n - 8) * 0x2127599bf4325c37ULL;
    } else if (n >= 8) {
        a = load64(p);
        b = load64(p + n - 8);
    } else if (n >= 4) {
        a = load32(p);
        b = load32(p + n - 4);
    } else if (n > 0) {
        a = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
            static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
            static_cast<unsigned char>(p[n - 1]);
    }
    std::uint64_t h = (n * 2 + (exact ? 1 : 0)) * 0x9e3779b97f4a7c15ULL;
    h ^= a * 0xff51afd7ed558ccdULL ^ std::rotl(b * 0x880355f21e6d1965ULL, 32);
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 32);
}

// Whether two texts of n characters, n up to 31, are the same: as text_hash reads them.
bool same_text(const char* a, const char* b, std::size_t n) {
    if (n >= 16) {
        return load64(a) == load64(b) && load64(a + 8) == load64(b + 8) &&
               load64(a + n - 16) == load64(b + n - 16) && load64(a + n - 8) == load64(b + n - 8);
    }
    if (n >= 8) {
        return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
    }
    if (n >= 4) {
        return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
    }
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

std::size_t home_slot(std::uint64_t hash, std::size_t slots) {
    return static_cast<std::size_t>(((hash >> 32) * slots) >> 32);
}

std::uint32_t slot_tag(std::uint64_t hash, std::uint32_t entry_mask) {
    return static_cast<std::uint32_t>(hash) & ~entry_mask;
}

// The slots of the aliases that are whole calls (exact) or of those that are prefixes, in
// file order, so that a probe meets the aliases of one text first to last; a third of them
// stays free. They are scattered over more memory than the caches hold: each is fetched a
// few aliases before it is filled.
std::vector<std::uint32_t> slots_of(const CtyPrefixes& prefixes, bool exact,
                                    std::uint32_t entry_mask) {
    // Their numbers first, without a branch on each alias's kind, which follows no pattern.
    const std::vector<CtyEntry>& entries = prefixes.entries;
    const auto chosen = std::make_unique_for_overwrite<std::uint32_t[]>(entries.size());
    std::size_t count = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        chosen[count] = static_cast<std::uint32_t>(k);
        count += entries[k].exact == exact ? 1 : 0;
    }
    std::vector<std::uint32_t> slots(count + count / 2 + 1, 0);
    struct Queued {
        std::uint64_t hash;
        std::uint32_t entry;
    };
    constexpr std::size_t kAhead = 16;
    std::array<Queued, kAhead> queue{};
    std::size_t queued = 0;
    const auto place = [&](const Queued& q) {
        std::size_t at = home_slot(q.hash, slots.size());
        while (slots[at] != 0) {
            at = at + 1 == slots.size() ? 0 : at + 1;
        }
        slots[at] = slot_tag(q.hash, entry_mask) | (q.entry + 1);
    };
    for (std::size_t c = 0; c < count; ++c) {
        Queued& next = queue[queued % kAhead];
        if (queued >= kAhead) {
            place(next);
        }
        next = {text_hash(prefixes.text(chosen[c]), exact), chosen[c]};
        __builtin_prefetch(&slots[home_slot(next.hash, slots.size())], 1);
        ++queued;
    }
    for (std::size_t k = queued > kAhead ? queued - kAhead : 0; k < queued; ++k) {
        place(queue[k % kAhead]);
    }
    return slots;
}

// The first alias of text among those slots hold, over DXCC entities only or not.
std::int32_t probe(const CtyTable& table, const std::vector<std::uint32_t>& slots,
                   std::string_view text, bool exact, bool dxcc_only) {
    const std::uint64_t hash = text_hash(text, exact);
    const std::uint32_t tag = slot_tag(hash, table.slot_entry_mask);
    for (std::size_t at = home_slot(hash, slots.size()); slots[at] != 0;
         at = at + 1 == slots.size() ? 0 : at + 1) {
        if ((slots[at] & ~table.slot_entry_mask) != tag) {
            continue;
        }
        const std::size_t k = (slots[at] & table.slot_entry_mask) - 1;
        const CtyEntry& entry = table.prefixes.entries[k];
        if (entry.size == text.size() &&
            same_text(table.prefixes.bytes.data() + entry.at, text.data(), text.size()) &&
            (!dxcc_only || !table.entities[static_cast<std::size_t>(entry.entity)].wae_only)) {
            return static_cast<std::int32_t>(k);
        }
    }
    return -1;
}

// The same for a whole call, by looking at every alias in turn: its length and first letter
// before the rest.
std::int32_t first_exact(const CtyTable& table, std::string_view text, bool dxcc_only) {
    const std::vector<CtyEntry>& entries = table.prefixes.entries;
    const char* const bytes = table.prefixes.bytes.data();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const CtyEntry& e = entries[k];
        if (e.exact && e.size == text.size() && bytes[e.at] == text.front() &&
            same_text(bytes + e.at, text.data(), text.size()) &&
            (!dxcc_only || !table.entities[static_cast<std::size_t>(e.entity)].wae_only)) {
            return static_cast<std::int32_t>(k);
        }
    }
    return -1;
}

}  // namespace

void index_cty_prefixes(CtyTable& table) {
    const int bits = std::bit_width(table.prefixes.size());
    table.slot_entry_mask =
        bits >= 32 ? std::numeric_limits<std::uint32_t>::max() : (std::uint32_t{1} << bits) - 1;
    table.prefix_slots = slots_of(table.prefixes, false, table.slot_entry_mask);
}

std::int32_t cty_first_entry(const CtyTable& table, std::string_view text, bool exact,
                             bool dxcc_only) {
    // Nothing longer was read.
    if (text.empty() || text.size() >= kCtyPrefixBytes) {
        return -1;
    }
    if (!exact) {
        return probe(table, table.prefix_slots, text, false, dxcc_only);
    }
    // A run that looks up a call or two spares the slots of every whole call, most of the
    // file; one that looks up more pays for them once.
    constexpr int kExactLookupsUnindexed = 8;
    if (table.exact_slots.empty() && ++table.exact_lookups > kExactLookupsUnindexed) {
        table.exact_slots = slots_of(table.prefixes, true, table.slot_entry_mask);
    }
    return table.exact_slots.empty() ? first_exact(table, text, dxcc_only)
                                     : probe(table, table.exact_slots, text, true, dxcc_only);
}
