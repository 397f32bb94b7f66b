// The text console calls the program is written against, over the shared text screen.
// Colours and keys are those of colors.h and keys.h.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Scroll flag: 1, a write past the window's last column on its last row scrolls the window;
// 0, the cursor goes back to column 1 of the same row.
extern int _wscroll;

void window(int left, int top, int right, int bottom);
void gotoxy(int column, int row);
int wherex();
int wherey();
void textcolor(int color);
void textbackground(int color);
void clrscr();
void clreol();
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cputs(const char* text);
// 0 hides the cursor, 2 shows the normal one.
void _setcursortype(int shape);
// One key without echo; an extended key gives 0, then its scan code at the next call.
int getch();
// The same, or -1 without a key once stop() is true (read_key_unless); the second code of
// an extended key is never held back.
int getch_unless(const std::function<bool()>& stop);
// The same, echoing a plain key at the cursor.
int getche();
// Rectangles of cells in screen coordinates, two bytes a cell; 1 on success, 0 otherwise.
int gettext(int left, int top, int right, int bottom, void* dest);
int puttext(int left, int top, int right, int bottom, const void* src);
// Plain output to standard output, after the screen has been handed back to the caller.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int puts(const char* text);

}  // namespace platform
