// Whole-program sessions run by the replay tool in the current directory, and what tests
// read from the frames it writes.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/locations.h"
#include "support/temp_dir.h"

namespace testing_support {

inline constexpr const char* kFarewell =
    "73 from Q3VEX...Please notify me of any unexplained errors or problems.\n";

// The home-station form of a first start: callsign, city, Enter for USA, state, latitude,
// longitude and the confirmation.
inline constexpr const char* kFirstStartForm =
    "AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y";

struct Session {
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> frames;  // file names in order
};

// Runs talvoren-replay with the given keys, frames into `folder`.
inline Session replay(const std::string& keys, const std::string& folder = "frames") {
    write_file("keys.txt", keys);
    const std::string command =
        std::string("'") + TALVOREN_REPLAY + "' keys.txt " + folder + " >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    Session s{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
              read_file("stdout.txt"),
              read_file("stderr.txt"),
              {}};
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            s.frames.push_back(entry.path().filename().string());
        }
    }
    std::sort(s.frames.begin(), s.frames.end());
    return s;
}

// One letter a frame: t for the text screen, g for the graphics screen.
inline std::string kinds(const Session& s) {
    std::string k;
    for (const std::string& name : s.frames) {
        k += name.ends_with(".png") ? 'g' : 't';
    }
    return k;
}

inline std::string frame(const std::string& name, const std::string& folder = "frames") {
    return read_file(std::filesystem::path(folder) / name);
}

// Screen row `row` (1-25) of a text frame; its first line is the cursor.
inline std::string frame_row(const std::string& text, int row) {
    std::size_t start = 0;
    for (int k = 0; k < row; ++k) {
        start = text.find('\n', start) + 1;
    }
    return text.substr(start, text.find('\n', start) - start);
}

// One record as location.dat holds it.
inline std::string record(const char* call, const char* city, const char* state,
                          const char* country, double lat, double lon) {
    locations r{};
    std::memcpy(r.callsign.data(), call, std::strlen(call));
    std::memcpy(r.city.data(), city, std::strlen(city));
    std::memcpy(r.state.data(), state, std::strlen(state));
    std::memcpy(r.country.data(), country, std::strlen(country));
    r.latitude = lat;
    r.longitude = lon;
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// The shipped world outline, which the map is rendered from.
inline void seed_worldmap() {
    std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat",
                               "worldmap.dat");
}

}  // namespace testing_support
