// The installer's console: plain standard output as it comes, and single keys read from the
// terminal only while a key is awaited. The call names are those of the main program's
// console, in a namespace of their own.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/keys.h"
#include "platform/terminal/terminal_keys.h"

namespace platform {

// Keys come from a file descriptor: a terminal is put in raw mode for the wait of each key
// and restored at once; anything else (a pipe, a file) is read as it is, through the same
// decoder. Output goes to a C stream; the cursor position is followed from what is written.
class PlainConsole {
  public:
    PlainConsole(int input_fd, std::FILE* output);

    int printf(const char* format, std::va_list args);
    // Moves the cursor relative to where the output left it; a column or row below 1 is
    // ignored, as on the PC.
    void gotoxy(int column, int row);
    int wherex() const { return column_; }
    int wherey() const { return row_; }
    // An extended key gives 0, then its scan code at the next call. The end of the input
    // reads as Escape, so a question can never wait for ever.
    int getch();
    // The same, echoing a printable key at the cursor.
    int getche();
    // Ends a last line the output left open, so the shell's prompt starts on its own line.
    void finish();

  private:
    Key next_key();
    std::optional<std::uint8_t> read_byte(bool pending);
    void write(const char* text, std::size_t length);

    int input_fd_;
    std::FILE* output_;
    TerminalKeyDecoder decoder_;
    std::optional<std::uint8_t> pending_scan_;
    bool input_ended_ = false;
    int column_ = 1;
    int row_ = 1;
};

// The console the installer's calls go to: standard input and output unless a test put
// another in place (nullptr puts the standard one back).
void use_plain_console(PlainConsole* console);

namespace plain {

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void gotoxy(int column, int row);
int wherex();
int wherey();
int getch();
int getche();
void finish();

}  // namespace plain
}  // namespace platform
