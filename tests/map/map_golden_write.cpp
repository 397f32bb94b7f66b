// Writes tests/data/map_golden.txt from the renderer as it stands: run it only on a
// renderer known to draw the map as it always has.
#include <cstdio>
#include <filesystem>

#include "map/map_golden.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: map_golden_write WORLDMAP.DAT OUTPUT\n");
        return 2;
    }
    const std::filesystem::path outline = std::filesystem::absolute(argv[1]);
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "talvoren-golden";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    std::fprintf(out, "# kind latitude longitude (degrees, West positive) fingerprint\n");
    for (const map_golden::Home& home : map_golden::cases()) {
        std::fprintf(out, "%s\n",
                     map_golden::golden_line(home, map_golden::fingerprint(home, outline)).c_str());
    }
    std::fclose(out);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}
