#include "db/home_station.h"

#include <cstdio>

#include "platform/host/file_handle.h"

HomeRead read_home_station(locations& home, const char* path) {
    const FileHandle file = open_file(path, "rb");
    if (!file) {
        return HomeRead::missing;
    }
    if (std::fread(&home, 1, sizeof home, file.get()) != sizeof home) {
        return HomeRead::short_file;
    }
    home.callsign.back() = '\0';
    home.city.back() = '\0';
    home.state.back() = '\0';
    home.country.back() = '\0';
    return HomeRead::read;
}
