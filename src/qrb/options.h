// talvoren-qrb's command line.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "qrb/report.h"

// Which path --turn turns the rotator to.
enum class TurnPath { none, short_path, long_path };

struct QrbOptions {
    bool json = false;
    DistanceUnit unit = DistanceUnit::mi;
    std::optional<std::string> home;  // --home TARGET
    TurnPath turn = TurnPath::none;
    std::vector<std::string> targets;
    // --follow WORD: the stations of WSJT-X, JTDX or a DX cluster instead of targets.
    std::optional<std::string> follow;
    std::optional<double> settle_s;   // --settle SECONDS
    std::optional<double> silence_s;  // --silence SECONDS
    std::optional<std::string> call;  // --call MYCALL, a cluster's login
    std::vector<std::string> bands;   // --band, each a name cluster::band_named knows
    bool zones = false;               // --zones: cty.dat's entity, zones and local time
    bool sun = false;                 // --sun: the day's sun at home and each target
    std::optional<std::time_t> at;    // --at MOMENT, in place of now
    bool verbose = false;             // names the files used on standard error
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name. A word that begins with '-' and then a digit
// or a point is a number, not an option ("47.6 -122.33"). Nothing, with the message in *error,
// for a usage error.
std::optional<QrbOptions> parse_options(const std::vector<std::string>& args, std::string* error);

// The --help text, made from the manual page (packaging/man/talvoren-qrb.1.scd).
extern const char* const kQrbHelp;
