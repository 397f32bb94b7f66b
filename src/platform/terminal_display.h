// Shows the screens in a terminal (xterm, VTE, kitty, rxvt, tmux, screen, the Linux console)
// with plain control sequences, and reads the keys from it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display.h"
#include "terminal_graphics.h"
#include "terminal_keys.h"

namespace platform {

namespace terminal {

enum class ColorDepth : std::uint8_t { ansi16, xterm256 };

// What the environment tells about the terminal.
struct Profile {
    ColorDepth colors = ColorDepth::ansi16;
    // The Linux console has no alternate screen and no bright backgrounds.
    bool linux_console = false;
    // How long a lone Escape waits for the rest of a sequence.
    int escape_delay_ms = 50;
    // Ask the terminal whether it shows kitty or sixel graphics. Never inside tmux, which
    // would drop or garble the images, nor on the Linux console.
    bool ask_graphics = false;
    bool operator==(const Profile&) const = default;
};

// From the values of TERM, COLORTERM, ESCDELAY and TMUX; each may be null (unset).
Profile profile_from(const char* term, const char* colorterm, const char* escdelay,
                     const char* tmux = nullptr);
Profile profile_from_environment();

// SGR parameters that select a PC colour (0-15), e.g. "33" or "38;5;130" for brown.
std::string sgr_foreground(int color, ColorDepth depth);
std::string sgr_background(int color, ColorDepth depth);

// One character cell of the terminal: a glyph in UTF-8 and its PC colours.
struct TermCell {
    std::array<char, 4> glyph{' '};
    std::uint8_t glyph_size = 1;
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;

    // A glyph that is empty, longer than four bytes or a control character shows as a blank.
    static TermCell make(std::string_view glyph, int fg, int bg);
    std::string_view text() const { return {glyph.data(), glyph_size}; }
    bool operator==(const TermCell&) const = default;
};

// Everything the terminal shows: all its cells and the cursor.
struct Frame {
    int columns = 0;
    int rows = 0;
    std::vector<TermCell> cells;
    bool cursor_visible = false;
    int cursor_column = 1;  // 1-based
    int cursor_row = 1;

    static Frame blank(int columns, int rows);
    TermCell& at(int column, int row) { return cells[index(column, row)]; }
    const TermCell& at(int column, int row) const { return cells[index(column, row)]; }

  private:
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>((row - 1) * columns + (column - 1));
    }
};

// The text screen at the top left of a terminal of at least 80 x 25 cells. In the off phase
// of the blink a blinking cell shows as a blank in its background.
Frame text_frame(const TextConsole& text, int columns, int rows, bool blink_on);
// Whether any cell of the text screen blinks.
bool has_blinking_cells(const TextConsole& text);

// The centred message shown while the terminal is smaller than 80 x 25.
Frame size_notice_frame(int columns, int rows);

// Cells (0-based offsets) that show the picture: as large as fits, about 4:3 with a cell
// holding two square-ish pixels one above the other, centred.
struct PictureArea {
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    bool operator==(const PictureArea&) const = default;
};
PictureArea picture_area(int columns, int rows);

// Scales the picture (640 x 480 shown colours, row by row) down to a grid of boxes, row by
// row. Each box takes the colour that is most over-represented in it compared with the
// whole picture, so that thin lines (the bearing line, coastlines) survive a scaling that a
// majority vote would erase. Empty when the picture or the grid has the wrong size.
std::vector<std::uint8_t> picture_boxes(std::span<const std::uint8_t> shown, int box_columns,
                                        int box_rows);

// A cell showing two boxes: upper half block with the upper colour as foreground. Without
// bright backgrounds the lower half block is used instead when only the lower box is bright,
// and a full block when both halves are the same bright colour.
TermCell half_block(int upper, int lower, bool bright_backgrounds);

// Writes the strings drawn on the picture as characters over the cells of `area`, so that
// they stay readable at any scaling: a run starts in the cell holding its top left pixel and
// takes one cell per character, in its colour on the picture's colour behind the character;
// later runs overwrite earlier ones, and cells outside the area are left alone. A character
// that has since been drawn over (fewer than half its glyph pixels left in its colour) and
// characters without a glyph keep the picture.
void overlay_text_runs(Frame& frame, const GraphicsSurface& graphics, const PictureArea& area);

// The picture as half blocks with the strings over it, centred in a terminal of at least
// 80 x 25 cells.
Frame graphics_frame(const GraphicsSurface& graphics, int columns, int rows,
                     bool bright_backgrounds);

// The bytes that turn a terminal showing `before` into `after`: cursor moves, colour changes
// and glyphs for the cells that differ only (all of them when the sizes differ), then the
// cursor. Colours are set afresh at the first cell written.
std::string frame_update(const Frame& before, const Frame& after, ColorDepth depth);

// File descriptor closed on destruction.
class UniqueFd {
  public:
    UniqueFd() = default;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    // Closes the descriptor held and takes fd.
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

}  // namespace terminal

// Takes over the terminal from construction to release(): raw keyboard, alternate screen,
// hidden cursor; gives it back on release, destruction, and on the signals that end or stop
// the program. One terminal display at a time.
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
    void release() override;

    // How the graphics screen is shown, as found out at construction.
    terminal::GraphicsMode graphics_mode() const { return graphics_mode_; }

  private:
    using Clock = std::chrono::steady_clock;

    void detect_graphics();
    // The image commands showing the graphics screen, or empty for half blocks.
    std::string picture_image(int columns, int rows) const;
    void repaint();
    bool blink_phase_on(Clock::time_point now) const;
    void read_input();
    void write_out(std::string_view bytes);

    int input_fd_;
    int output_fd_;
    terminal::Profile profile_;
    TerminalKeyDecoder decoder_;
    terminal::UniqueFd wake_read_;
    terminal::UniqueFd wake_write_;
    terminal::Frame shown_;
    terminal::TerminalReplies replies_;
    terminal::GraphicsMode graphics_mode_ = terminal::GraphicsMode::half_blocks;
    // The image commands last sent; empty while cells show.
    std::string shown_image_;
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
