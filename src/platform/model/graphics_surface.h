// The 640 x 480, 16-colour graphics screen as a plain value: one colour index per pixel and
// the drawing state (colours, line thickness, text style, current position).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;

// A string drawn with out_text: where its text box starts (top left, possibly off the
// surface), its magnification and colour. Displays that cannot show the pixels legibly
// write these as characters instead.
struct TextRun {
    static constexpr std::size_t kMaxLength = 80;

    int x = 0;
    int y = 0;
    int size = 1;
    std::uint8_t color = 15;
    std::uint8_t length = 0;
    std::array<char, kMaxLength> chars{};

    std::string_view text() const { return {chars.data(), length}; }
};

// A pixel position.
struct PixelPoint {
    int x;
    int y;
};

enum class HorizontalAnchor : std::uint8_t { left = 0, centre = 1, right = 2 };
enum class VerticalAnchor : std::uint8_t { bottom = 0, centre = 1, top = 2 };

class GraphicsSurface {
  public:
    GraphicsSurface() { reset(); }

    // The state of a freshly opened screen: every pixel 0, colour 15, solid fill in 15,
    // lines 1 pixel thick, text 8 x 8 unmagnified anchored at its top left, position (0, 0),
    // background 0.
    void reset();

    int max_x() const { return kGraphicsWidth - 1; }
    int max_y() const { return kGraphicsHeight - 1; }

    void set_color(int color) { color_ = static_cast<std::uint8_t>(color & 15); }
    int color() const { return color_; }
    void set_fill_color(int color) { fill_color_ = static_cast<std::uint8_t>(color & 15); }
    int fill_color() const { return fill_color_; }
    // 1 or 3; any other value counts as 1.
    void set_line_thickness(int thickness) { thickness_ = thickness == 3 ? 3 : 1; }
    int line_thickness() const { return thickness_; }
    // Magnification of the 8 x 8 font, 1 to 10.
    void set_text_size(int size) {
        text_size_ = size < 1 ? 1 : size > kMaxTextSize ? kMaxTextSize : size;
    }
    int text_size() const { return text_size_; }
    void set_text_anchor(HorizontalAnchor h, VerticalAnchor v) {
        h_anchor_ = h;
        v_anchor_ = v;
    }
    HorizontalAnchor horizontal_anchor() const { return h_anchor_; }
    VerticalAnchor vertical_anchor() const { return v_anchor_; }
    // Colour 0 shows as this colour on the display; the pixels keep their index.
    void set_background(int color) { background_ = static_cast<std::uint8_t>(color & 15); }
    int background() const { return background_; }

    // Pixels outside the surface are ignored when set and read as 0.
    void put_pixel(int x, int y, int color) {
        drawn();
        plot(x, y, static_cast<std::uint8_t>(color & 15));
    }
    int get_pixel(int x, int y) const;
    // The colour the display shows for a pixel: its index, with 0 shown as the background.
    int shown_color(int x, int y) const;

    // Straight line in the current colour and thickness; the position does not move.
    // A 3-pixel line is the 1-pixel line drawn again one pixel either side, across its
    // major direction (above and below for flat lines, left and right for steep ones).
    void line(int x1, int y1, int x2, int y2);
    void move_to(int x, int y) {
        pos_x_ = x;
        pos_y_ = y;
    }
    void line_to(int x, int y);
    // line_to each point in turn.
    void line_to_each(std::span<const PixelPoint> points);
    int position_x() const { return pos_x_; }
    int position_y() const { return pos_y_; }

    // Circle outline of radius r in the current colour, 8-connected, closed.
    void circle(int x, int y, int r);
    // Filled ellipse in the fill colour with its outline in the current colour;
    // with rx = ry = 1 a dot of five pixels.
    void fill_ellipse(int x, int y, int rx, int ry);
    // Fill the 4-connected area around (x, y) that holds no pixel of the border colour
    // with the fill colour, however large. Nothing happens on a border pixel or outside the
    // surface.
    void flood_fill(int x, int y, int border);

    // Text in the 8 x 8 font at the current magnification, anchored at (x, y): the text box
    // is text_width wide and text_height high, its left edge at x, x - width / 2 or x - width
    // and its top at y - height, y - height / 2 or y. Only the glyph pixels are drawn, in the
    // current colour; characters outside 32 to 126 draw nothing but take their cell.
    void out_text(int x, int y, std::string_view text);
    int text_width(std::string_view text) const;
    int text_height() const { return 8 * text_size_; }

    // Bytes needed to capture a rectangle (inclusive corners); get_image writes exactly that
    // many and put_image pastes such a capture back with its top left at (x, y), copying.
    static std::size_t image_size(int left, int top, int right, int bottom);
    void get_image(int left, int top, int right, int bottom, std::uint8_t* dest) const;
    void put_image(int x, int y, const std::uint8_t* src);

    // Every pixel to 0 (which shows as the background) and the position to (0, 0).
    void clear();

    const std::uint8_t* pixels() const { return pixels_.data(); }

    // The strings drawn since the last clear or reset, oldest first; text beyond the
    // capacity, and characters beyond a run's length, are not recorded.
    static constexpr std::size_t kMaxTextRuns = 64;
    std::span<const TextRun> text_runs() const { return {text_runs_.data(), text_run_count_}; }

  private:
    // Beyond this the text is far larger than the screen, and text sizes could overflow.
    static constexpr int kMaxTextSize = 10;

    void plot(std::int64_t x, std::int64_t y, std::uint8_t color) {
        if (x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight) {
            pixels_[static_cast<std::size_t>(y * kGraphicsWidth + x)] = color;
        }
    }
    // Every drawing operation but a fill calls this first.
    void drawn() {
        blank_ = false;
        fill_epoch_ = 0;
    }
    // The painted-pixel marks of the next fill; they start it with no pixel marked.
    std::uint8_t next_fill_mark();
    bool short_line(int x1, int y1, int x2, int y2);
    // line without the drawn() call.
    void draw_line(int x1, int y1, int x2, int y2);
    void thin_line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
    void fill_span(std::int64_t x1, std::int64_t x2, std::int64_t y, std::uint8_t color);
    void record_text_run(std::int64_t left, std::int64_t top, std::string_view text);

    std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(kGraphicsWidth * kGraphicsHeight);
    std::uint8_t color_ = 15, fill_color_ = 15, background_ = 0;
    int thickness_ = 1, text_size_ = 1;
    HorizontalAnchor h_anchor_ = HorizontalAnchor::left;
    VerticalAnchor v_anchor_ = VerticalAnchor::top;
    int pos_x_ = 0, pos_y_ = 0;
    std::array<TextRun, kMaxTextRuns> text_runs_{};
    std::size_t text_run_count_ = 0;

    // Every pixel is 0: a fill then covers the whole surface.
    bool blank_ = true;
    // The fill that last painted each pixel (allocated with the first fill that needs it), and
    // the number of the last fill.
    std::vector<std::uint8_t> fill_marks_;
    std::uint8_t fill_mark_ = 0;
    // The mark of the first of the fills since the last drawing operation, all of them with
    // the border colour epoch_border_ and none painting in it; 0 when there is no such run.
    std::uint8_t fill_epoch_ = 0;
    std::uint8_t epoch_border_ = 0;
};

// The 8 x 8 glyph of a character 32 to 126: eight rows, bit 7 the leftmost pixel.
// Other characters give a blank glyph.
const std::array<std::uint8_t, 8>& glyph8x8(unsigned char ch);

}  // namespace platform
