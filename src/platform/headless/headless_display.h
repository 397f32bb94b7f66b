// A display with no screen: keys come from a script, and each wait for a key writes the
// frame the user would see into a folder. This is how the whole program is driven in tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace platform {

// Parses a key script: every character stands for itself except line feeds (ignored) and
// the names <ESC> <ENTER> <BS> <TAB> <F1>..<F10> <UP> <DOWN> <LEFT> <RIGHT> <PGUP> <PGDN>
// <HOME> <END> <INS> <DEL> and <LT> (a '<'). A '<' that starts no known name stands for
// itself. Carriage returns are ignored like line feeds.
std::vector<Key> parse_key_script(std::string_view script);

class HeadlessDisplay : public Display {
  public:
    // Frames go to out_dir as 0001.txt / 0001.png and so on.
    HeadlessDisplay(std::vector<Key> keys, std::string out_dir);

    void present(ScreenMode mode, const TextConsole& text,
                 const GraphicsSurface& graphics) override;
    // Writes the frame last presented, then gives the next key. When the keys have run
    // out it prints "replay: out of keys" on standard error and ends the process with
    // status 3.
    Key wait_key() override;

    int frames_written() const { return frame_; }

  private:
    void write_frame();

    std::vector<Key> keys_;
    std::size_t next_ = 0;
    std::string out_dir_;
    int frame_ = 0;
    ScreenMode mode_ = ScreenMode::text;
    const TextConsole* text_ = nullptr;
    const GraphicsSurface* graphics_ = nullptr;
};

}  // namespace platform
