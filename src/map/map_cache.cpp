#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "map/map_screen.h"
#include "platform/graphics.h"
#include "platform/host/file_handle.h"
#include "platform/host/file_rewrite.h"
#include "ui/state.h"

namespace {

constexpr std::int16_t kStrips = 8;
constexpr const char* kMapFile = "map.grf";
// The leading bytes of a capture give the size of its rectangle. A block whose leading bytes
// differ from a capture of a strip is damaged, and pasting it could read past the buffer.
constexpr std::size_t kCaptureHeader = 4;
// Captures and file transfers are 16-bit sizes.
constexpr unsigned kLargestBlock = 0xFFFF;

[[noreturn]] void fail(const char* message) {
    std::snprintf(exitmessage.data(), exitmessage.size(), "%s", message);
    quit();
}

int strip_height() {
    return platform::getmaxy() / kStrips;
}

// The buffer for one strip, or an empty one when it cannot be had.
std::vector<std::uint8_t> strip_buffer() {
    const unsigned block = platform::imagesize(0, 0, platform::getmaxx(), strip_height());
    if (block <= kCaptureHeader || block > kLargestBlock) {
        return {};
    }
    try {
        return std::vector<std::uint8_t>(block);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

void save_map() {
    std::vector<std::uint8_t> map = strip_buffer();
    if (map.empty()) {
        fail("\"Save_map\" MALLOC error");
    }
    // The new picture is written beside the old one and takes its name when complete.
    platform::FileRewrite mapfile(kMapFile);
    if (!mapfile.ready()) {
        fail("\"Save_map\" Can't open map.grf file");
    }
    const int h = strip_height();
    std::int16_t saved = 0;
    for (; saved < kStrips; ++saved) {
        platform::getimage(0, h * saved, platform::getmaxx(), h * (saved + 1), map.data());
        if (!mapfile.write(map.data(), map.size())) {
            break;
        }
    }
    // The home station is already stored, so a map of the previous centre must not remain.
    // Cut short, the whole blocks saved so far take its place, as they would in a plain
    // rewrite; if even that fails, it is removed.
    if (saved < kStrips) {
        mapfile.truncate(static_cast<off_t>(saved) * static_cast<off_t>(map.size()));
    }
    const bool replaced = mapfile.commit(true);
    if (!replaced) {
        mapfile.remove_target();
    }
    if (!replaced || saved < kStrips) {
        fail("\"Save_map\" Error saving map graphics.");
    }
}

void get_map() {
    std::vector<std::uint8_t> map = strip_buffer();
    if (map.empty()) {
        fail("\"Get_map\" Malloc Error.");
    }
    const int h = strip_height();
    platform::getimage(0, 0, platform::getmaxx(), h, map.data());
    std::array<std::uint8_t, kCaptureHeader> strip_header{};
    std::copy_n(map.begin(), strip_header.size(), strip_header.begin());

    const FileHandle mapfile = open_file(kMapFile, "rb");
    if (!mapfile) {
        fail("\"Get_map\" Can't open map.grf file.");
    }
    platform::setbkcolor(8);
    platform::cleardevice();
    for (std::int16_t i = 0; i < kStrips; ++i) {
        if (std::fread(map.data(), map.size(), 1, mapfile.get()) != 1 ||
            !std::equal(strip_header.begin(), strip_header.end(), map.begin())) {
            fail("\"Get_map\" Error while reading map graphics.");
        }
        platform::putimage(0, h * i, map.data(), 0);
    }
}
