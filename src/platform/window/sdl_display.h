// Shows the screens in a desktop window through SDL2 and reads the keys from it. Only this
// display's source file sees SDL; the functions below take SDL's key codes and modifier
// bits as plain integers so that they can be checked without a window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/window/window_picture.h"

union SDL_Event;

namespace platform {

namespace sdl {

// The text screen is drawn with the 8 x 16 font and then stretched to the graphics
// screen's 4:3 area, as a PC monitor shows both modes at the same size.
inline constexpr int kTextPictureWidth = kTextColumns * 8;
inline constexpr int kTextPictureHeight = kTextRows * 16;
inline constexpr std::size_t kTextPicturePixels = kTextPictureWidth * kTextPictureHeight;
inline constexpr std::size_t kGraphicsPicturePixels = kGraphicsWidth * kGraphicsHeight;

// The VGA blinks in step with its 70 Hz frames: the cursor toggles every 16 frames and
// blinking characters every 32, that is every second cursor toggle.
inline constexpr int kCursorToggleMs = 229;

struct BlinkPhase {
    bool cursor_on = true;
    bool characters_on = true;
    bool operator==(const BlinkPhase&) const = default;
};
// The phase after ms milliseconds of blinking (negative counts as 0), and the
// milliseconds until it next changes (1 to kCursorToggleMs).
BlinkPhase blink_phase(std::int64_t ms);
int ms_to_next_toggle(std::int64_t ms);

// Whether the text screen changes with the blink: a visible cursor or a blinking cell.
bool text_blinks(const TextConsole& text);

// Opaque ARGB8888 of a colour number (taken modulo 16).
std::uint32_t argb(int color);

// The text screen as 640 x 400 ARGB pixels, row by row. In the off phase blinking cells
// show only their background; the cursor, when not hidden and in its on phase, is the PC's
// underline: scan lines 13 and 14 of its cell in the cell's foreground colour.
void render_text(const TextConsole& text, BlinkPhase phase,
                 std::span<std::uint32_t, kTextPicturePixels> out);
// The graphics screen as 640 x 480 ARGB pixels, row by row, in the colours it shows.
void render_graphics(const GraphicsSurface& graphics,
                     std::span<std::uint32_t, kGraphicsPicturePixels> out);

// The key a key press gives the program, from SDL's key code and modifier bits: Escape,
// Enter (both), Backspace and Tab as their codes, Ctrl with a letter as 1 to 26, the
// function keys F1-F10 and the cursor block (also the keypad's with Num Lock off) as
// extended keys. Nothing for printable keys, which arrive as text, nor for bare modifiers.
std::optional<Key> key_from_keydown(std::int32_t keycode, std::uint16_t modifiers);

// Whether a key press is the window's own full-screen toggle, Alt+Enter or F11, which the
// window keeps for itself as PC emulators do.
bool toggles_full_screen(std::int32_t keycode, std::uint16_t modifiers);

// The path key a key press is while the window takes them: Alt with L or S (not with Ctrl,
// which makes AltGr on some desktops).
std::optional<PathKey> path_key_from_keydown(std::int32_t keycode, std::uint16_t modifiers);

// The status line's characters (code page 437) as ARGB pixels, row by row: 8 x 16 each in
// light grey on black, 8 times as wide as there are characters; at most
// kMaxStatusCharacters of them.
inline constexpr int kMaxStatusCharacters = 256;
void render_status(std::span<const std::uint8_t> characters, std::span<std::uint32_t> out);

// The code page 437 bytes of typed text (UTF-8): ASCII 32-126 as themselves, other
// characters by their place in code page 437 above 127; characters code page 437 lacks,
// control characters and malformed bytes give nothing.
std::vector<std::uint8_t> cp437_from_utf8(std::string_view text);

}  // namespace sdl

class SdlDisplay : public Display {
    struct Token {};
    struct Window;

  public:
    // The window, or nullptr with SDL's reason in *error (when error is not null) when none
    // can be opened. One SDL display at a time: it owns SDL from here to release(), and
    // another open meanwhile fails.
    static std::unique_ptr<SdlDisplay> open(std::string* error);

    SdlDisplay(Token, std::unique_ptr<Window> window);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // What closing the window does: the program that opens the display sets how it ends.
    // Without a callback, or when the callback returns, every later wait for a key gives
    // Escape so that the program leaves through its own menus.
    void on_close(std::function<void()> callback) { on_close_ = std::move(callback); }

    void present(ScreenMode mode, const TextConsole& text,
                 const GraphicsSurface& graphics) override;
    // Sleeps in SDL's event wait; wakes only for events and, while the text screen
    // blinks, at the next blink toggle.
    Key wait_key() override;
    std::optional<Key> wait_key_unless(const std::function<bool()>& stop) override;
    void set_title(const std::string& title) override;
    // In the black bars (status_strip), cut at their width.
    void set_status_line(const std::string& status) override;
    // Taken at the key press; the text it would type is dropped with it.
    void on_path_key(std::function<void(PathKey)> handler) override {
        path_handler_ = std::move(handler);
    }
    // Closes the window and shuts SDL down; again is harmless.
    void release() override;
    void on_wake(std::function<void()> handler) override { wake_handler_ = std::move(handler); }
    // Pushes the window's own wake-up event (SDL takes events from any thread); one at a
    // time is queued, and none once the window is released.
    void wake() override;

    bool full_screen() const;

  private:
    void show();
    void show_status(int width, int height, const sdl::Placement& placement);
    void toggle_full_screen();
    std::int64_t blink_ms() const;
    void handle_event(const SDL_Event& event);

    // Changed only with wake_mutex_ held, so a wake never meets SDL shutting down.
    std::unique_ptr<Window> window_;
    std::mutex wake_mutex_;
    std::atomic<bool> wake_queued_ = false;
    std::function<void()> wake_handler_;
    std::function<void()> on_close_;
    std::function<void(PathKey)> path_handler_;
    // The text input of a path key taken at its key press is not typed.
    bool drop_text_ = false;
    std::vector<std::uint8_t> status_;
    std::vector<std::uint32_t> status_pixels_;
    std::deque<Key> pending_;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint32_t> shrunk_;
    ScreenMode mode_ = ScreenMode::text;
    const TextConsole* text_ = nullptr;
    const GraphicsSurface* graphics_ = nullptr;
    std::chrono::steady_clock::time_point blink_start_ = std::chrono::steady_clock::now();
    sdl::BlinkPhase shown_phase_;
    bool closed_ = false;
};

}  // namespace platform
