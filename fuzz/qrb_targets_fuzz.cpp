// talvoren-qrb's targets: the input as one quoted target and as the words a shell would
// split it into, resolved against a few records and a slice of the country file.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "db/cty.h"
#include "db/targets.h"
#include "platform/host/words.h"
#include "text_input.h"

namespace {

// Entities of the shipped cty.dat, their alias lists cut short.
constexpr const char* kCountryFile =
    "United States of America: 05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
    "    AA,AB,AC,AD,AE,AF,AG,AI,AJ,AK,K,N,W,=N2NL/MM(7),=NH7RO/M,=NM5RC/P,=NQ4I/AM,\n"
    "    AA0(4)[7],AB0(4)[7],AC0(4)[7];\n"
    "Guantanamo Bay:           08:  11:  NA:   20.00:    75.00:     5.0:  KG4:\n"
    "    KG4,=KG44WW,=KG4AC,=KG4AS,=W1AW/KG4;\n"
    "Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n"
    "    AH6,AH7,KH6,KH7,NH6,NH7,WH6,WH7,=AA2TT,=AA3CM;\n"
    "Alaska:                   01:  01:  NA:   61.40:   148.87:     8.0:  KL:\n"
    "    AL,KL,NL,WL,=AA0NN,=AA7TV;\n"
    "Canada:                   05:  09:  NA:   44.35:    78.75:     5.0:  VE:\n"
    "    CF,CG,CJ,CK,VA,VB,VC,VE,VG,VX,VY9,XL,XM,=VE2EM/M,\n"
    "    =VE2/W5GED(2)[4],=W5GED/VE2(2)[4];\n"
    "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    "    7J,7K,8J,JA,JE,JF,JG,JH,JI,JJ,JK,JL,JM,JN,JO,JP,JQ,JR,JS,=7N2DAB/LH;\n"
    "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR,=DA0BHV/LH;\n"
    "England:                  14:  27:  EU:   52.77:     1.47:     0.0:  G:\n"
    "    2E,G,M;\n"
    "European Russia:          16:  29:  EU:   53.65:   -41.37:    -4.0:  UA:\n"
    "    R,U,=R0BM/6,=R25EMW(17)[19];\n"
    "Asiatic Russia:           17:  30:  AS:   55.88:   -84.08:    -7.0:  UA9:\n"
    "    R0(19)[33],R8,R9,RA0(19)[33],RA8,RA9,UA0(19)[33],UA8,UA9;\n"
    "Vienna Intl Ctr:          15:  28:  EU:   48.20:   -16.30:    -1.0:  *4U1V:\n"
    "    =4U0R,=4U1VIC;\n"
    "Antarctica:               13:  74:  SA:  -90.00:     0.00:     0.0:  CE9:\n"
    "    =KC4/W3ASA,=W3ASA/KC4,AY1Z[73];\n"
    "Australia:                30:  59:  OC:  -23.70:  -132.33:   -10.0:  VK:\n"
    "    AX,VI,VJ,VK,VL,=VK90ABC;\n";

locations record(const char* callsign, const char* city, const char* state, const char* country,
                 double latitude, double west_longitude) {
    locations r{};
    std::strncpy(r.callsign.data(), callsign, r.callsign.size() - 1);
    std::strncpy(r.city.data(), city, r.city.size() - 1);
    std::strncpy(r.state.data(), state, r.state.size() - 1);
    std::strncpy(r.country.data(), country, r.country.size() - 1);
    r.latitude = latitude;
    r.longitude = west_longitude;
    return r;
}

// Prefix records of the shipped location.dat.
const std::array<locations, 14> kRecords = {
    record("W1", "Boston", "MA", "USA", 42.358431, 71.059773),
    record("W4", "Atlanta", "GA", "USA", 33.748995, 84.387982),
    record("W7", "Seattle", "WA", "USA", 47.606209, 122.332071),
    record("KH6", "Honolulu", "", "Hawaii", 21.30694, 157.85833),
    record("KL7", "Anchorage", "", "Alaska", 61.21806, 149.90028),
    record("VE2", "Montreal", "QC", "Canada", 45.466667, 73.75),
    record("JA1", "Tokyo", "", "Japan", 35.6895, -139.69171),
    record("DL", "Berlin", "", "Germany", 52.52437, -13.41053),
    record("G", "London", "", "England", 51.50853, 0.12574),
    record("UA0", "Vladivostok", "", "Russia Asia", 43.10562, -131.87353),
    record("UA0A", "Krasnoyarsk", "", "Russia Asia", 56.01839, -92.86717),
    record("UA9", "Novosibirsk", "", "Russia Asia", 55.0415, -82.9346),
    record("VK2", "Sydney", "", "Australia", -33.86785, -151.20732),
    record("CE9", "McMurdo", "", "Antarctica", -77.846, -166.676),
};

const CtyTable& country_file() {
    static const CtyTable table = [] {
        CtyError error{};
        auto parsed = parse_cty(kCountryFile, &error);
        check(parsed.has_value());
        return std::move(*parsed);
    }();
    return table;
}

bool on_earth(double latitude, double west_longitude) {
    return std::isfinite(latitude) && std::isfinite(west_longitude) &&
           std::fabs(latitude) <= 90.0 && std::fabs(west_longitude) <= 180.0;
}

void check_station(const std::optional<Station>& s, const std::string& reason) {
    if (!s) {
        check(!reason.empty());
        return;
    }
    check(on_earth(s->latitude_deg, s->west_longitude_deg) && terminated(s->locator));
}

void resolve_all(const std::string& text, const TargetSources& sources) {
    if (const auto point = parse_coordinates(text)) {
        check(on_earth(point->latitude_deg, point->west_longitude_deg));
    }
    std::string reason;
    check_station(resolve_target(text, sources, &reason), reason);
    reason.clear();
    check_station(resolve_home(text, sources, &reason), reason);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : " ") + part;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TargetSources sources{kRecords.data(), static_cast<int>(kRecords.size()), &country_file(),
                                true, true};
    const std::string text(input_text(data, size));
    resolve_all(text, sources);
    std::vector<std::string> words;
    for (const std::string_view word : platform::split_words(text, " \t\n")) {
        words.emplace_back(word);
    }
    const std::vector<std::string> targets = group_targets(words);
    // Grouping only joins neighbouring words: nothing is lost, added or reordered.
    check(targets.size() <= words.size() && joined(targets) == joined(words));
    for (const std::string& target : targets) {
        resolve_all(target, sources);
    }
    return 0;
}
