// talvoren-qrb --follow: a line for each station WSJT-X, JTDX or a DX cluster settles on, the
// numbers those of `talvoren-qrb GRID` when a grid came with the call, else of `talvoren-qrb
// CALL`; the rotator turned to each, never waited for.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "db/data_folder.h"
#include "db/paths.h"
#include "db/targets.h"
#include "follow/station_feed.h"
#include "qrb/options.h"
#include "qrb/report.h"

// What the lines are made from, loaded as for targets.
struct FollowContext {
    const Station* home;
    const TargetSources* sources;
    const DataFiles* files;
    HomeFiles home_files;
    DistanceUnit unit;
    bool json;
    bool zones = false;  // --zones: cty.dat's entity, zones and local time after each line
};

// A settled or refined station's line, at `utc`: "2024-05-01T12:34:56Z [WSJT-X] " and the
// line of its target, the call written before the line when the target is its grid; or one
// JSON object with time, source, id, call and grid before the target's fields; local times
// are told at utc. Nothing, with
// the reason in *reason, when the station is not found; *paths gets its paths. `from` is
// the event's label (StationFeed::label_of), `kind` its feed's.
std::optional<std::string> station_line(const follow::FeedEvent& event, follow::FeedKind kind,
                                        const std::string& from, std::time_t utc,
                                        const FollowContext& context, Paths* paths,
                                        std::string* reason);

// Follows until SIGINT or SIGTERM (exit 0), a refused login or output that cannot be written
// (exit 1); exit 1 at once for a source that cannot be opened or a rotator setting that
// cannot be used.
int run_follow(const QrbOptions& options, const FollowContext& context);
