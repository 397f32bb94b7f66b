#include "platform/graphics.h"

#include "platform/screen.h"

namespace platform {
namespace {

int last_result = 0;
GraphicsFaults faults;

GraphicsSurface& g() {
    return graphics_screen();
}

}  // namespace

void set_graphics_faults(GraphicsFaults f) {
    faults = f;
}

int registerbgidriver(GraphicsDriver) {
    return faults.registration_fails ? -1 : 0;
}

void initgraph(std::int16_t*, std::int16_t*, const char*) {
    if (faults.init_error != 0) {
        last_result = faults.init_error;
        return;
    }
    g().reset();
    set_graphics_active(true);
    last_result = 0;
}

int graphresult() {
    const int result = last_result;
    last_result = 0;
    return result;
}

int getmaxx() {
    return g().max_x();
}
int getmaxy() {
    return g().max_y();
}
void setcolor(int color) {
    g().set_color(color);
}
void setlinestyle(int, unsigned, int thickness) {
    g().set_line_thickness(thickness);
}
void setfillstyle(int, int color) {
    g().set_fill_color(color);
}
void floodfill(int x, int y, int border) {
    g().flood_fill(x, y, border);
}
void circle(int x, int y, int radius) {
    g().circle(x, y, radius);
}
void fillellipse(int x, int y, int x_radius, int y_radius) {
    g().fill_ellipse(x, y, x_radius, y_radius);
}
void line(int x1, int y1, int x2, int y2) {
    g().line(x1, y1, x2, y2);
}
void moveto(int x, int y) {
    g().move_to(x, y);
}
void lineto(int x, int y) {
    g().line_to(x, y);
}
void lineto_each(std::span<const PixelPoint> points) {
    g().line_to_each(points);
}
void putpixel(int x, int y, int color) {
    g().put_pixel(x, y, color);
}
int getpixel(int x, int y) {
    return g().get_pixel(x, y);
}
void settextstyle(int, int, int size) {
    g().set_text_size(size);
}

void settextjustify(int horizontal, int vertical) {
    const auto h = horizontal == 1   ? HorizontalAnchor::centre
                   : horizontal == 2 ? HorizontalAnchor::right
                                     : HorizontalAnchor::left;
    const auto v = vertical == 0   ? VerticalAnchor::bottom
                   : vertical == 1 ? VerticalAnchor::centre
                                   : VerticalAnchor::top;
    g().set_text_anchor(h, v);
}

void outtextxy(int x, int y, const char* text) {
    g().out_text(x, y, text);
}

unsigned imagesize(int left, int top, int right, int bottom) {
    return static_cast<unsigned>(GraphicsSurface::image_size(left, top, right, bottom));
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
    g().get_image(left, top, right, bottom, static_cast<std::uint8_t*>(bitmap));
}

void putimage(int left, int top, const void* bitmap, int) {
    g().put_image(left, top, static_cast<const std::uint8_t*>(bitmap));
}

void setbkcolor(int color) {
    g().set_background(color);
}
void cleardevice() {
    g().clear();
}

void closegraph() {
    if (!graphics_active()) {
        return;
    }
    set_graphics_active(false);
    text_screen().reset_cells();
}

}  // namespace platform
