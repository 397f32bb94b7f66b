// What loggers show of a station beside its bearing, from cty.dat: its entity, continent,
// zones and offset from UTC, with the overrides of the entry that decided the call.
#pragma once

#include <array>
#include <string>

#include "db/cty.h"

struct CallZones {
    std::string entity;  // the deciding entity's name, a WAE-only one included ("Sicily")
    std::string prefix;  // its primary prefix as written, without the '*' ("IT9")
    std::array<char, 3> continent;
    int cq_zone;
    int itu_zone;
    int utc_offset_min;  // East positive, as people write it: 540 for Japan (cty.dat's -9.0)
};

// The values of the entity call names, each replaced by its entry's override where the entry
// has one: (n) the CQ zone, [n] the ITU zone, {aa} the continent, ~n~ the offset.
CallZones call_zones(const CtyTable& table, const CtyCall& call);
