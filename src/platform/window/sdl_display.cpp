#include "platform/window/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/model/cp437.h"
#include "platform/window/font8x16.h"
#include "platform/window/x11_errors.h"

namespace platform {

namespace sdl {
namespace {

constexpr std::array<std::uint32_t, 16> kArgb = [] {
    std::array<std::uint32_t, 16> lut{};
    for (std::size_t i = 0; i < lut.size(); ++i) {
        lut[i] = 0xFF000000u | static_cast<std::uint32_t>(kPalette[i].r) << 16 |
                 static_cast<std::uint32_t>(kPalette[i].g) << 8 | kPalette[i].b;
    }
    return lut;
}();

// The VGA's default cursor covers these scan lines of the 16-line cell.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

struct KeyMapping {
    SDL_Keycode keycode;
    Key key;
};

constexpr std::array<KeyMapping, 24> kKeys = {{
    {SDLK_ESCAPE, Key::plain(kKeyEscape)},     {SDLK_RETURN, Key::plain(kKeyEnter)},
    {SDLK_KP_ENTER, Key::plain(kKeyEnter)},    {SDLK_BACKSPACE, Key::plain(kKeyBackspace)},
    {SDLK_TAB, Key::plain(kKeyTab)},           {SDLK_F1, Key::extended(kScanF1)},
    {SDLK_F2, Key::extended(kScanF2)},         {SDLK_F3, Key::extended(kScanF3)},
    {SDLK_F4, Key::extended(kScanF4)},         {SDLK_F5, Key::extended(kScanF5)},
    {SDLK_F6, Key::extended(kScanF6)},         {SDLK_F7, Key::extended(kScanF7)},
    {SDLK_F8, Key::extended(kScanF8)},         {SDLK_F9, Key::extended(kScanF9)},
    {SDLK_F10, Key::extended(kScanF10)},       {SDLK_UP, Key::extended(kScanUp)},
    {SDLK_DOWN, Key::extended(kScanDown)},     {SDLK_LEFT, Key::extended(kScanLeft)},
    {SDLK_RIGHT, Key::extended(kScanRight)},   {SDLK_PAGEUP, Key::extended(kScanPgUp)},
    {SDLK_PAGEDOWN, Key::extended(kScanPgDn)}, {SDLK_HOME, Key::extended(kScanHome)},
    {SDLK_END, Key::extended(kScanEnd)},       {SDLK_INSERT, Key::extended(kScanInsert)},
}};

// The keypad doubles as the cursor block while Num Lock is off; with it on, its digits
// arrive as text.
constexpr std::array<KeyMapping, 11> kKeypadKeys = {{
    {SDLK_KP_8, Key::extended(kScanUp)},
    {SDLK_KP_2, Key::extended(kScanDown)},
    {SDLK_KP_4, Key::extended(kScanLeft)},
    {SDLK_KP_6, Key::extended(kScanRight)},
    {SDLK_KP_9, Key::extended(kScanPgUp)},
    {SDLK_KP_3, Key::extended(kScanPgDn)},
    {SDLK_KP_7, Key::extended(kScanHome)},
    {SDLK_KP_1, Key::extended(kScanEnd)},
    {SDLK_KP_0, Key::extended(kScanInsert)},
    {SDLK_KP_PERIOD, Key::extended(kScanDelete)},
    {SDLK_DELETE, Key::extended(kScanDelete)},
}};

// One code point from the front of text, or nothing for a malformed sequence; advances
// past what it read (at least one byte).
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = value << 6 | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    return value;
}

std::string utf8_of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

BlinkPhase blink_phase(std::int64_t ms) {
    const std::int64_t toggles = std::max<std::int64_t>(ms, 0) / kCursorToggleMs;
    return {toggles % 2 == 0, toggles / 2 % 2 == 0};
}

int ms_to_next_toggle(std::int64_t ms) {
    return kCursorToggleMs - static_cast<int>(std::max<std::int64_t>(ms, 0) % kCursorToggleMs);
}

bool text_blinks(const TextConsole& text) {
    return text.cursor_shape() != CursorShape::hidden || has_blinking_cells(text);
}

std::uint32_t argb(int color) {
    return kArgb[static_cast<std::size_t>(color & 15)];
}

void render_text(const TextConsole& text, BlinkPhase phase,
                 std::span<std::uint32_t, kTextPicturePixels> out) {
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            const Cell& cell = text.at(column, row);
            const std::uint32_t fg = argb(cell.attr & 0x0F);
            const std::uint32_t bg = argb(cell.attr >> 4 & 0x07);
            const bool shown = (cell.attr & kBlink) == 0 || phase.characters_on;
            const bool cursor = phase.cursor_on && text.cursor_shape() != CursorShape::hidden &&
                                column == text.cursor_column() && row == text.cursor_row();
            const auto& glyph = glyph8x16(cell.ch);
            for (int line = 0; line < 16; ++line) {
                const bool underline =
                    cursor && line >= kCursorFirstLine && line <= kCursorLastLine;
                const unsigned bits = underline ? 0xFFu : shown ? glyph[line] : 0u;
                std::uint32_t* dest =
                    out.data() + ((row - 1) * 16 + line) * kTextPictureWidth + (column - 1) * 8;
                for (int x = 0; x < 8; ++x) {
                    dest[x] = (bits & (0x80u >> x)) != 0 ? fg : bg;
                }
            }
        }
    }
}

void render_graphics(const GraphicsSurface& graphics,
                     std::span<std::uint32_t, kGraphicsPicturePixels> out) {
    // Straight from the pixel indices, as shown_color() would give them, at a fraction of
    // its cost per pixel.
    const std::uint8_t* pixels = graphics.pixels();
    const std::uint32_t background = argb(graphics.background());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = pixels[i] == 0 ? background : argb(pixels[i]);
    }
}

std::optional<Key> key_from_keydown(std::int32_t keycode, std::uint16_t modifiers) {
    for (const KeyMapping& m : kKeys) {
        if (m.keycode == keycode) {
            return m.key;
        }
    }
    for (const KeyMapping& m : kKeypadKeys) {
        if (m.keycode == keycode && (m.keycode == SDLK_DELETE || (modifiers & KMOD_NUM) == 0)) {
            return m.key;
        }
    }
    // Ctrl with Alt is AltGr on some desktops: its characters come as text.
    const bool ctrl = (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0;
    if (ctrl && keycode >= SDLK_a && keycode <= SDLK_z) {
        return Key::plain(static_cast<std::uint8_t>(keycode - SDLK_a + 1));
    }
    return std::nullopt;
}

std::optional<PathKey> path_key_from_keydown(std::int32_t keycode, std::uint16_t modifiers) {
    if ((modifiers & KMOD_ALT) == 0 || (modifiers & KMOD_CTRL) != 0) {
        return std::nullopt;
    }
    if (keycode == SDLK_l) {
        return PathKey::long_path;
    }
    if (keycode == SDLK_s) {
        return PathKey::short_path;
    }
    return std::nullopt;
}

void render_status(std::span<const std::uint8_t> characters, std::span<std::uint32_t> out) {
    const std::size_t count =
        std::min(characters.size(), static_cast<std::size_t>(kMaxStatusCharacters));
    const std::size_t width = count * 8;
    if (out.size() < width * 16) {
        return;
    }
    const std::uint32_t fg = argb(7);
    const std::uint32_t bg = argb(0);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& glyph = glyph8x16(characters[i]);
        for (std::size_t line = 0; line < 16; ++line) {
            std::uint32_t* dest = out.data() + line * width + i * 8;
            for (unsigned x = 0; x < 8; ++x) {
                dest[x] = (glyph[line] & (0x80u >> x)) != 0 ? fg : bg;
            }
        }
    }
}

bool toggles_full_screen(std::int32_t keycode, std::uint16_t modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    return keycode == SDLK_F11 || (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER));
}

std::vector<std::uint8_t> cp437_from_utf8(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<char32_t> c = next_code_point(text, pos);
        if (!c) {
            continue;
        }
        if (*c >= 0x20 && *c <= 0x7E) {
            bytes.push_back(static_cast<std::uint8_t>(*c));
            continue;
        }
        const std::string utf8 = utf8_of(*c);
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            if (cp437_to_utf8(static_cast<std::uint8_t>(byte)) == utf8) {
                bytes.push_back(static_cast<std::uint8_t>(byte));
                break;
            }
        }
    }
    return bytes;
}

}  // namespace sdl

namespace {
// Whether a window owns SDL now: SDL is one per process, and a second owner's SDL_Quit would
// leave the first waiting on an event queue that no longer exists.
bool window_open = false;
}  // namespace

// Everything SDL hands out, destroyed in reverse order of creation.
struct SdlDisplay::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* status_texture = nullptr;  // made for the first status line
    // The event type wake() pushes, registered with SDL once it runs.
    std::uint32_t wake_event = 0;

    Window() { window_open = true; }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() {
        if (status_texture != nullptr) {
            SDL_DestroyTexture(status_texture);
        }
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
        window_open = false;
    }
};

std::unique_ptr<SdlDisplay> SdlDisplay::open(std::string* error) {
    if (window_open) {
        if (error != nullptr) {
            *error = "the window is already open";
        }
        return nullptr;
    }
    // Ctrl+C and kill in the starting terminal keep ending the program at once, also
    // while it is busy and not reading keys.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With the software renderer, put the picture straight into the window rather than
    // through a hidden OpenGL context, which costs several times the CPU on every blink.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    tolerate_closed_window_errors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error != nullptr) {
            *error = SDL_GetError();
        }
        SDL_Quit();
        return nullptr;
    }
    auto w = std::make_unique<Window>();
    auto fail = [&] {
        if (error != nullptr) {
            *error = SDL_GetError();
        }
        return nullptr;
    };
    w->wake_event = SDL_RegisterEvents(1);
    if (w->wake_event == static_cast<std::uint32_t>(-1)) {
        return fail();
    }

    SDL_Rect usable{};
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetCurrentDisplayMode(0, &mode) == 0) {
        usable.w = mode.w;
        usable.h = mode.h;
    }
    // Below 1x the picture loses detail, so the window is never made smaller than the
    // picture, unless the desktop itself is.
    const sdl::Size minimum = sdl::minimum_window(usable.w, usable.h);
    const int scale = sdl::initial_scale(usable.w, usable.h);
    const int width = scale > 1 ? kGraphicsWidth * scale : minimum.w;
    const int height = scale > 1 ? kGraphicsHeight * scale : minimum.h;
    w->window = SDL_CreateWindow("Talvoren", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                 height, SDL_WINDOW_RESIZABLE);
    if (w->window == nullptr) {
        return fail();
    }
    SDL_SetWindowMinimumSize(w->window, minimum.w, minimum.h);
    w->renderer = SDL_CreateRenderer(w->window, -1, 0);
    if (w->renderer == nullptr) {
        return fail();
    }
    // Read when the texture is made: sharp pixels at every window size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, kGraphicsWidth, kGraphicsHeight);
    if (w->texture == nullptr) {
        return fail();
    }
    SDL_StartTextInput();
    return std::make_unique<SdlDisplay>(Token{}, std::move(w));
}

SdlDisplay::SdlDisplay(Token, std::unique_ptr<Window> window)
    : window_(std::move(window)),
      pixels_(sdl::kGraphicsPicturePixels),
      shrunk_(sdl::kGraphicsPicturePixels) {}

SdlDisplay::~SdlDisplay() = default;

void SdlDisplay::release() {
    const std::lock_guard lock(wake_mutex_);
    window_.reset();
}

void SdlDisplay::wake() {
    const std::lock_guard lock(wake_mutex_);
    if (!window_ || wake_queued_.exchange(true)) {
        return;
    }
    SDL_Event event{};
    event.type = window_->wake_event;
    if (SDL_PushEvent(&event) != 1) {
        wake_queued_ = false;
    }
}

void SdlDisplay::set_title(const std::string& title) {
    if (window_) {
        SDL_SetWindowTitle(window_->window, title.c_str());
    }
}

void SdlDisplay::set_status_line(const std::string& status) {
    std::vector<std::uint8_t> characters = pc_characters(status);
    if (characters != status_) {
        status_ = std::move(characters);
        show();
    }
}

bool SdlDisplay::full_screen() const {
    return window_ && (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlDisplay::toggle_full_screen() {
    // The desktop's own resolution: the picture stays 4:3 between black bars.
    SDL_SetWindowFullscreen(window_->window, full_screen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    show();
}

std::int64_t SdlDisplay::blink_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 blink_start_)
        .count();
}

void SdlDisplay::present(ScreenMode mode, const TextConsole& text,
                         const GraphicsSurface& graphics) {
    mode_ = mode;
    text_ = &text;
    graphics_ = &graphics;
    show();
}

void SdlDisplay::show() {
    if (!window_ || text_ == nullptr || graphics_ == nullptr) {
        return;
    }
    const bool graphics = mode_ == ScreenMode::graphics;
    const int height = graphics ? kGraphicsHeight : sdl::kTextPictureHeight;
    if (graphics) {
        sdl::render_graphics(*graphics_,
                             std::span<std::uint32_t, sdl::kGraphicsPicturePixels>(pixels_));
    } else {
        shown_phase_ = sdl::blink_phase(blink_ms());
        sdl::render_text(*text_, shown_phase_,
                         std::span<std::uint32_t, sdl::kTextPicturePixels>(
                             pixels_.data(), sdl::kTextPicturePixels));
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(window_->renderer, &out_w, &out_h);
    const sdl::Placement placement = sdl::place_picture(out_w, out_h);
    const sdl::Rect& area = placement.area;
    SDL_Rect source{0, 0, kGraphicsWidth, height};
    if (placement.scale == 0 && area.w > 0 && area.h > 0) {
        // Shrunk here rather than by the renderer, whose filters drop whole rows. The 400
        // lines of the text screen may still need stretching to the area's height, which
        // loses nothing.
        source = {0, 0, area.w, std::min(area.h, height)};
        sdl::area_average(pixels_, kGraphicsWidth, height, shrunk_, source.w, source.h);
        SDL_UpdateTexture(window_->texture, &source, shrunk_.data(),
                          source.w * static_cast<int>(sizeof(std::uint32_t)));
    } else {
        SDL_UpdateTexture(window_->texture, &source, pixels_.data(),
                          kGraphicsWidth * static_cast<int>(sizeof(std::uint32_t)));
    }
    const SDL_Rect dest{area.x, area.y, area.w, area.h};
    SDL_SetRenderDrawColor(window_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(window_->renderer);
    SDL_RenderCopy(window_->renderer, window_->texture, &source, &dest);
    if (!status_.empty()) {
        show_status(out_w, out_h, placement);
    }
    SDL_RenderPresent(window_->renderer);
}

void SdlDisplay::show_status(int width, int height, const sdl::Placement& placement) {
    const sdl::StatusStrip strip = sdl::status_strip(width, height, placement);
    const int count =
        std::min({strip.characters, static_cast<int>(status_.size()), sdl::kMaxStatusCharacters});
    if (count <= 0) {
        return;
    }
    if (window_->status_texture == nullptr) {
        window_->status_texture =
            SDL_CreateTexture(window_->renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, sdl::kMaxStatusCharacters * 8, 16);
        if (window_->status_texture == nullptr) {
            return;
        }
    }
    status_pixels_.resize(static_cast<std::size_t>(count) * 8 * 16);
    sdl::render_status(
        std::span<const std::uint8_t>(status_.data(), static_cast<std::size_t>(count)),
        status_pixels_);
    const SDL_Rect source{0, 0, count * 8, 16};
    SDL_UpdateTexture(window_->status_texture, &source, status_pixels_.data(),
                      count * 8 * static_cast<int>(sizeof(std::uint32_t)));
    const SDL_Rect dest{strip.x, strip.y, count * 8 * strip.scale, 16 * strip.scale};
    SDL_RenderCopy(window_->renderer, window_->status_texture, &source, &dest);
}

void SdlDisplay::handle_event(const SDL_Event& event) {
    if (event.type == window_->wake_event) {
        // Cleared first: a wake while the handler runs queues the next event.
        wake_queued_ = false;
        if (wake_handler_) {
            wake_handler_();
        }
        return;
    }
    switch (event.type) {
        case SDL_KEYDOWN:
            drop_text_ = false;
            if (const auto path = path_handler_ ? sdl::path_key_from_keydown(event.key.keysym.sym,
                                                                             event.key.keysym.mod)
                                                : std::nullopt) {
                drop_text_ = true;
                if (event.key.repeat == 0) {
                    path_handler_(*path);
                }
            } else if (sdl::toggles_full_screen(event.key.keysym.sym, event.key.keysym.mod)) {
                if (event.key.repeat == 0) {
                    toggle_full_screen();
                }
            } else if (const auto key =
                           sdl::key_from_keydown(event.key.keysym.sym, event.key.keysym.mod)) {
                pending_.push_back(*key);
            }
            break;
        case SDL_TEXTINPUT:
            if (std::exchange(drop_text_, false)) {
                break;
            }
            for (const std::uint8_t byte : sdl::cp437_from_utf8(event.text.text)) {
                pending_.push_back(Key::plain(byte));
            }
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    show();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            show();
            break;
        case SDL_QUIT:
            closed_ = true;
            if (on_close_) {
                on_close_();
            }
            break;
        default:
            break;
    }
}

Key SdlDisplay::wait_key() {
    return *wait_key_unless({});
}

std::optional<Key> SdlDisplay::wait_key_unless(const std::function<bool()>& stop) {
    while (pending_.empty()) {
        if (stop && stop()) {
            // Keys typed meanwhile still come first.
            SDL_Event queued;
            while (pending_.empty() && window_ && SDL_PollEvent(&queued) != 0) {
                handle_event(queued);
            }
            if (pending_.empty()) {
                return std::nullopt;
            }
            break;
        }
        // A window whose SDL has been shut down has no events to wait for.
        if (closed_ || !window_ || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            return Key::plain(kKeyEscape);
        }
        const bool blinking =
            mode_ == ScreenMode::text && text_ != nullptr && sdl::text_blinks(*text_);
        const std::int64_t now = blink_ms();
        const sdl::BlinkPhase phase = sdl::blink_phase(now);
        const bool cursor_changed = text_ != nullptr &&
                                    text_->cursor_shape() != CursorShape::hidden &&
                                    phase.cursor_on != shown_phase_.cursor_on;
        if (blinking && (cursor_changed || phase.characters_on != shown_phase_.characters_on)) {
            show();
        }
        SDL_Event event;
        const bool got = blinking ? SDL_WaitEventTimeout(&event, sdl::ms_to_next_toggle(now)) != 0
                                  : SDL_WaitEvent(&event) != 0;
        if (got) {
            handle_event(event);
        } else if (!blinking) {
            // The event queue itself failed: nothing more will come from this window.
            closed_ = true;
        }
    }
    const Key key = pending_.front();
    pending_.pop_front();
    return key;
}

}  // namespace platform
