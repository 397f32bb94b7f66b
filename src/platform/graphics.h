// The graphics calls the program is written against, over the shared graphics screen.
#pragma once

#include <cstdint>
#include <span>

#include "platform/model/graphics_surface.h"

namespace platform {

enum class GraphicsDriver { ega_vga };

// Failures the graphics layer reports from then on, so that the program's ways out of a
// failed start can be exercised: registration refused, or initgraph ending with an error.
struct GraphicsFaults {
    bool registration_fails = false;
    int init_error = 0;  // negative: initgraph fails with this graphresult
};
void set_graphics_faults(GraphicsFaults faults);

// Registers the display driver built into the program; negative on failure.
int registerbgidriver(GraphicsDriver driver);
// Enters graphics mode: the surface is cleared and every setting back to its default.
void initgraph(std::int16_t* driver, std::int16_t* mode, const char* path);
// 0 after a successful initgraph, else a negative error number.
int graphresult();
int getmaxx();
int getmaxy();
void setcolor(int color);
// Lines are always solid; thickness 1 or 3.
void setlinestyle(int style, unsigned pattern, int thickness);
// Fills are always solid in the given colour.
void setfillstyle(int pattern, int color);
void floodfill(int x, int y, int border);
void circle(int x, int y, int radius);
void fillellipse(int x, int y, int x_radius, int y_radius);
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
// lineto each point in turn: a polyline from the current position.
void lineto_each(std::span<const PixelPoint> points);
void putpixel(int x, int y, int color);
int getpixel(int x, int y);
// The 8 x 8 font at magnification size; font and direction are always 0.
void settextstyle(int font, int direction, int size);
// h: 0 left, 1 centre, 2 right; v: 0 bottom, 1 centre, 2 top.
void settextjustify(int horizontal, int vertical);
void outtextxy(int x, int y, const char* text);
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
// Pastes a capture by copying (operation 0).
void putimage(int left, int top, const void* bitmap, int operation);
void setbkcolor(int color);
void cleardevice();
// Back to the text screen, which the mode change leaves blank; no effect in text mode.
void closegraph();

}  // namespace platform
