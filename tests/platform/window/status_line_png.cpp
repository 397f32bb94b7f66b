// status_line_png TEXT OUT.png: the window's status line for TEXT at 1x, as a PNG, for the
// window's end-to-end tests to compare a screenshot of the bar with.
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/colors.h"
#include "platform/headless/png_writer.h"
#include "platform/model/cp437.h"
#include "platform/window/sdl_display.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: status_line_png TEXT OUT.png\n", stderr);
        return 2;
    }
    const std::vector<std::uint8_t> characters = platform::pc_characters(argv[1]);
    const int width = static_cast<int>(characters.size()) * 8;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * 16);
    platform::sdl::render_status(characters, argb);
    // Two colours: black and light grey.
    std::vector<std::uint8_t> indices(argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        indices[i] = argb[i] == platform::sdl::argb(0) ? 0 : 1;
    }
    const platform::Rgb palette[] = {platform::kPalette[0], platform::kPalette[7]};
    return platform::write_indexed_png(argv[2], width, 16, indices, palette) ? 0 : 1;
}
