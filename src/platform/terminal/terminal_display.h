// Shows the screens in a terminal (xterm, VTE, kitty, rxvt, tmux, screen, the Linux console)
// with plain control sequences, and reads the keys from it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display.h"
#include "platform/host/file_handle.h"
#include "platform/terminal/terminal_colors.h"
#include "platform/terminal/terminal_frame.h"
#include "platform/terminal/terminal_graphics.h"
#include "platform/terminal/terminal_image.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_status.h"
#include "platform/terminal/terminal_title.h"

namespace platform {

// Takes over the terminal from construction to release(): raw keyboard, alternate screen,
// hidden cursor, the caller's title saved; gives it back on release, destruction, and on the
// signals that end or stop the program. One terminal display at a time.
class TerminalDisplay : public Display {
  public:
    explicit TerminalDisplay(int input_fd = 0, int output_fd = 1,
                             terminal::Profile profile = terminal::profile_from_environment());
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    // Standard input and output are both a terminal.
    static bool available();

    void present(ScreenMode mode, const TextConsole& text,
                 const GraphicsSurface& graphics) override;
    Key wait_key() override;
    std::optional<Key> wait_key_unless(const std::function<bool()>& stop) override;
    // The terminal's title (OSC 2); control characters are left out and bytes that are no
    // UTF-8 are read as PC characters.
    void set_title(const std::string& title) override;
    // In the bottom row, else the top row, where the screen leaves one free.
    void set_status_line(const std::string& status) override;
    // Alt+L and Alt+S only where the terminal sends them as CSI u or modifyOtherKeys; the
    // program never switches the terminal's keyboard mode for them, so ESC and a letter stay
    // Escape and the letter. Not taken, they are swallowed as any unknown sequence.
    void on_path_key(std::function<void(PathKey)> handler) override {
        path_handler_ = std::move(handler);
    }
    void release() override;
    void on_wake(std::function<void()> handler) override { wake_handler_ = std::move(handler); }
    // A byte into the pipe the key wait watches beside the keyboard.
    void wake() override;

    // How the graphics screen is shown and the colours written, as found out at
    // construction.
    terminal::GraphicsMode graphics_mode() const { return graphics_mode_; }
    terminal::ColorDepth color_depth() const { return profile_.colors; }

  private:
    using Clock = std::chrono::steady_clock;

    void ask_terminal();
    // The shape of a cell, height over width, where the terminal tells its pixel size.
    double cell_aspect(int columns, int rows) const;
    void show_title();
    // The image commands showing the graphics screen, scaled to the terminal, and the rows
    // the picture takes where they are known (else all); empty for cells.
    std::string picture_image(int columns, int rows, terminal::RowSpan* shown) const;
    void repaint();
    bool blink_phase_on(Clock::time_point now) const;
    void read_input();
    void write_out(std::string_view bytes);

    int input_fd_;
    int output_fd_;
    terminal::Profile profile_;
    TerminalKeyDecoder decoder_{true};
    // Woken by the signal handlers and by wake().
    UniqueFd wake_read_;
    UniqueFd wake_write_;
    std::function<void()> wake_handler_;
    std::function<void(PathKey)> path_handler_;
    std::atomic<bool> woken_ = false;
    terminal::Frame shown_;
    terminal::TerminalReplies replies_;
    terminal::GraphicsMode graphics_mode_ = terminal::GraphicsMode::half_blocks;
    // The image commands last sent; empty while cells show.
    std::string shown_image_;
    // The title to show and the one last sent.
    std::string title_;
    std::string shown_title_;
    std::string status_;
    ScreenMode mode_ = ScreenMode::text;
    const TextConsole* text_ = nullptr;
    const GraphicsSurface* graphics_ = nullptr;
    bool shown_blinks_ = false;
    bool shown_blink_on_ = true;
    Clock::time_point started_ = Clock::now();
    Clock::time_point last_byte_ = started_;
    bool released_ = false;
    bool input_gone_ = false;
    int keys_since_input_gone_ = 0;
    bool output_failed_ = false;
};

}  // namespace platform
