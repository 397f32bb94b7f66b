#include "platform/headless/headless_display.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/headless/png_writer.h"

namespace platform {
namespace {

struct KeyName {
    std::string_view name;
    Key key;
};

constexpr std::array<KeyName, 25> kKeyNames = {{
    {"<ESC>", Key::plain(kKeyEscape)},
    {"<ENTER>", Key::plain(kKeyEnter)},
    {"<BS>", Key::plain(kKeyBackspace)},
    {"<TAB>", Key::plain(kKeyTab)},
    {"<F1>", Key::extended(kScanF1)},
    {"<F2>", Key::extended(kScanF2)},
    {"<F3>", Key::extended(kScanF3)},
    {"<F4>", Key::extended(kScanF4)},
    {"<F5>", Key::extended(kScanF5)},
    {"<F6>", Key::extended(kScanF6)},
    {"<F7>", Key::extended(kScanF7)},
    {"<F8>", Key::extended(kScanF8)},
    {"<F9>", Key::extended(kScanF9)},
    {"<F10>", Key::extended(kScanF10)},
    {"<UP>", Key::extended(kScanUp)},
    {"<DOWN>", Key::extended(kScanDown)},
    {"<LEFT>", Key::extended(kScanLeft)},
    {"<RIGHT>", Key::extended(kScanRight)},
    {"<PGUP>", Key::extended(kScanPgUp)},
    {"<PGDN>", Key::extended(kScanPgDn)},
    {"<HOME>", Key::extended(kScanHome)},
    {"<END>", Key::extended(kScanEnd)},
    {"<INS>", Key::extended(kScanInsert)},
    {"<DEL>", Key::extended(kScanDelete)},
    {"<LT>", Key::plain('<')},
}};

}  // namespace

std::vector<Key> parse_key_script(std::string_view script) {
    std::vector<Key> keys;
    std::size_t i = 0;
    while (i < script.size()) {
        const char c = script[i];
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        bool named = false;
        if (c == '<') {
            for (const KeyName& entry : kKeyNames) {
                if (script.substr(i, entry.name.size()) == entry.name) {
                    keys.push_back(entry.key);
                    i += entry.name.size();
                    named = true;
                    break;
                }
            }
        }
        if (!named) {
            keys.push_back(Key::plain(static_cast<std::uint8_t>(c)));
            ++i;
        }
    }
    return keys;
}

HeadlessDisplay::HeadlessDisplay(std::vector<Key> keys, std::string out_dir)
    : keys_(std::move(keys)), out_dir_(std::move(out_dir)) {}

void HeadlessDisplay::present(ScreenMode mode, const TextConsole& text,
                              const GraphicsSurface& graphics) {
    mode_ = mode;
    text_ = &text;
    graphics_ = &graphics;
}

Key HeadlessDisplay::wait_key() {
    write_frame();
    if (next_ >= keys_.size()) {
        std::fputs("replay: out of keys\n", stderr);
        std::fflush(stdout);
        std::exit(3);
    }
    return keys_[next_++];
}

void HeadlessDisplay::write_frame() {
    if (text_ == nullptr || graphics_ == nullptr) {
        return;
    }
    ++frame_;
    std::array<char, 16> name{};
    const bool graphics = mode_ == ScreenMode::graphics;
    std::snprintf(name.data(), name.size(), "%04d.%s", frame_, graphics ? "png" : "txt");
    const std::string path = (std::filesystem::path(out_dir_) / name.data()).string();
    bool written = false;
    if (graphics) {
        written = write_png(*graphics_, path);
    } else {
        std::ofstream out(path, std::ios::binary);
        out << text_->dump();
        written = static_cast<bool>(out.flush());
    }
    if (!written) {
        std::fprintf(stderr, "replay: cannot write frame %s\n", path.c_str());
    }
}

}  // namespace platform
