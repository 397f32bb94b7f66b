#include "ui/callsign_search.h"

#include "db/match.h"
#include "ui/country_file.h"
#include "ui/state.h"

std::int16_t callsign_record() {
    for (std::int16_t k = 0; k < records && k < kMaxRecords; ++k) {
        const auto& call = destination[k].callsign;
        if (field_matches(call.data(), call.size(), input.data())) {
            return k;
        }
    }
    // Where no record begins with a full callsign, the country file may name its entity.
    return country_file_record();
}
