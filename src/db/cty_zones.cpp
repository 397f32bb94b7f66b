#include "db/cty_zones.h"

#include <cmath>
#include <cstddef>

CallZones call_zones(const CtyTable& table, const CtyCall& call) {
    const CtyEntity& entity = table.entities[static_cast<std::size_t>(call.entity)];
    const CtyPrefix entry = table.prefixes[static_cast<std::size_t>(call.entry)];
    CallZones zones{};
    zones.entity = entity.name.data();
    zones.prefix = entity.primary.data();
    zones.continent = entry.continent[0] != '\0' ? entry.continent : entity.continent;
    zones.cq_zone = entry.cq_zone != 0 ? entry.cq_zone : entity.cq_zone;
    zones.itu_zone = entry.itu_zone != 0 ? entry.itu_zone : entity.itu_zone;
    // The file counts hours West positive, in steps no finer than a quarter hour.
    const double west_h = entry.has_gmt_offset ? entry.gmt_offset_h : entity.gmt_offset_h;
    zones.utc_offset_min = -static_cast<int>(std::lround(west_h * 60.0));
    return zones;
}
