// map.grf as the cached map is painted before each result.
#include "fuzz_support.h"
#include "map/map_screen.h"
#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input("map.grf", data, size);
    startgrf();
    try {
        get_map();
    } catch (const ProgramEnded&) {
    }
    platform::closegraph();
    return 0;
}
