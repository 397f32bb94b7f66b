// cty.dat as the country file is parsed, its release read, then the calls a table it accepted
// decides.
#include <array>
#include <string>
#include <string_view>

#include "db/cty.h"
#include "db/cty_version.h"
#include "text_input.h"

namespace {

bool valid_entry(const CtyTable& table, std::int32_t entry) {
    return entry >= 0 && static_cast<std::size_t>(entry) < table.prefixes.size();
}

bool valid_entity(const CtyTable& table, std::int16_t entity) {
    return entity >= 0 && static_cast<std::size_t>(entity) < table.entities.size();
}

// Each entry's text finds the first entry of that text, over DXCC entities one that is
// not WAE-only.
void check_index(const CtyTable& table) {
    for (std::size_t k = 0; k < table.prefixes.size(); ++k) {
        const CtyEntry& entry = table.prefixes.entries[k];
        const std::string_view text = table.prefixes.text(k);
        const std::int32_t any = cty_first_entry(table, text, entry.exact, false);
        const std::int32_t dxcc = cty_first_entry(table, text, entry.exact, true);
        check(valid_entry(table, any) && static_cast<std::size_t>(any) <= k);
        check(table.prefixes.text(static_cast<std::size_t>(any)) == text);
        check(dxcc == -1 || (valid_entry(table, dxcc) && dxcc >= any));
        if (dxcc >= 0) {
            const CtyEntry& first = table.prefixes.entries[static_cast<std::size_t>(dxcc)];
            check(table.prefixes.text(static_cast<std::size_t>(dxcc)) == text &&
                  first.exact == entry.exact);
            check(!table.entities[static_cast<std::size_t>(first.entity)].wae_only);
        }
    }
}

void check_table(const CtyTable& table) {
    check(!table.entities.empty());
    for (const CtyEntity& e : table.entities) {
        check(terminated(e.name) && terminated(e.primary) && terminated(e.continent));
        check(e.latitude >= -90 && e.latitude <= 90 && e.longitude >= -180 && e.longitude <= 180);
    }
    for (const CtyPrefix& p : table.prefixes) {
        check(terminated(p.text) && terminated(p.continent) && valid_entity(table, p.entity));
    }
    check_index(table);
}

void check_call(const CtyTable& table, const std::string& call) {
    const auto found = cty_find_call(table, call);
    if (!found) {
        return;
    }
    check(callsign_shaped(call));
    check(valid_entry(table, found->entry) && valid_entity(table, found->entity));
    check(found->dxcc == -1 || valid_entity(table, found->dxcc));
}

// Calls of every shape the lookup tells apart: exact, portable both ways, a moved call
// area, operating suffixes, at sea.
constexpr std::array<const char*, 12> kCalls = {
    "W1AW",      "KH7XYZ",  "VE2/W5GED", "KG4ABC",  "UA0ABC",   "JA1ABC/4",
    "DL1ABC/LH", "3D2AG/P", "4U1UN",     "W1AW/MM", "KL7/W1AW", "F/G3ABC/P",
};

// How many of the table's own entries also become calls to look up.
constexpr std::size_t kEntriesTried = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A release is a date of the calendar, whatever surrounds it.
    if (const auto version = cty_version(input_text(data, size))) {
        check(*version >= 101 && *version <= 99991231 && *version % 100 >= 1 &&
              *version % 100 <= 31 && cty_version_text(*version).size() == 10);
    }
    CtyError error{};
    const auto table = parse_cty(input_text(data, size), &error);
    if (!table) {
        check(!error.what.empty());
        return 0;
    }
    check_table(*table);
    for (const char* call : kCalls) {
        check_call(*table, call);
    }
    for (std::size_t k = 0; k < std::min(kEntriesTried, table->prefixes.size()); ++k) {
        const std::string text = table->prefixes[k].text.data();
        for (const std::string& call : {text, text + "1AB", text + "/P", "W1AW/" + text}) {
            check_call(*table, call);
        }
        for (const bool dxcc_only : {false, true}) {
            const std::int16_t entity = cty_prefix_entity(*table, text, dxcc_only);
            check(entity == -1 || valid_entity(*table, entity));
        }
    }
    return 0;
}
