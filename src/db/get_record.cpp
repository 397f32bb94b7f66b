#include "db/get_record.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "db/qthtext.h"
#include "geo/coordinate_text.h"
#include "geo/locator.h"
#include "platform/colors.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "ui/menu.h"
#include "ui/state.h"

using namespace platform;

namespace {

constexpr int kPromptColumn = 18;
constexpr int kHintRow = 11;
constexpr int kCallsignRow = 4;
constexpr int kCityRow = 5;
constexpr int kCountryRow = 6;
constexpr int kStateRow = 7;
constexpr int kLatitudeRow = 8;
constexpr int kLongitudeRow = 9;
constexpr int kConfirmColumn = 20;

constexpr char kCancelled = static_cast<char>(kKeyEscape);

int centred(const char* text) {
    return 31 - static_cast<int>(std::strlen(text)) / 2;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (upper(a[k]) != upper(b[k])) {
            return false;
        }
    }
    return true;
}

void upper_case_input() {
    for (char* c = input.data(); *c != '\0'; ++c) {
        *c = upper(*c);
    }
}

// Only the text and its NUL go into the field: the bytes behind it stay as they were.
template <std::size_t N>
void store_input(std::array<char, N>& field) {
    const std::size_t n = std::min(std::strlen(input.data()), N - 1);
    std::memcpy(field.data(), input.data(), n);
    field[n] = '\0';
}

enum class Verdict { accept, ask_again, reject };
enum class RowClear { none, after_prompt, before_prompt };

// One field of the form, asked until its value is accepted: the hint in the colour the last
// value left, the prompt in blue, then the line editor. False when the user pressed ESC.
template <typename Check>
bool ask(int row, QthText hint, const char* prompt, const char* preset, RowClear clear,
         Check check) {
    const int column = kPromptColumn + static_cast<int>(std::strlen(prompt));
    for (;;) {
        gotoxy(1, kHintRow);
        clreol();
        gotoxy(centred(qthtext[hint]), kHintRow);
        cputs(qthtext[hint]);
        textcolor(kBlue);
        gotoxy(kPromptColumn, row);
        if (clear == RowClear::before_prompt) {
            clreol();
        }
        cputs(prompt);
        if (clear == RowClear::after_prompt) {
            clreol();
        }
        std::snprintf(input.data(), input.size(), "%s", preset);
        getinput(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), 0);
        if (input[0] == static_cast<char>(kKeyEscape)) {
            return false;
        }
        switch (check(std::strlen(input.data()))) {
            case Verdict::accept:
                textcolor(kBlack);
                return true;
            case Verdict::reject:
                textcolor(kRed | kBlink);
                break;
            case Verdict::ask_again:
                break;
        }
    }
}

// Only "0" itself may give 0, so a typing slip that converts to nothing cannot put a
// station on the equator.
Verdict check_coordinate(double value, double limit) {
    if (input[0] == '\0' || value < -limit || value > limit ||
        (value == 0.0 && std::strcmp(input.data(), "0") != 0)) {
        return Verdict::reject;
    }
    return Verdict::accept;
}

// A hemisphere letter that turned the sign leaves the accepted field showing the number.
Verdict check_coordinate(form_coordinate read, double limit, int row, QthText prompt) {
    const Verdict verdict = check_coordinate(read.degrees, limit);
    if (verdict == Verdict::accept && read.turned) {
        show_degrees(kPromptColumn + static_cast<int>(std::strlen(qthtext[prompt])), row,
                     read.degrees);
    }
    return verdict;
}

// Waits for Y or N; every other key, an extended key with its scan code too, is ignored.
char confirmation() {
    gotoxy(1, kHintRow);
    clreol();
    textcolor(kBlack);
    const char* question = qthtext[kIsThisCorrect];
    gotoxy(kConfirmColumn, kHintRow);
    cputs(question);
    gotoxy((static_cast<int>(std::strlen(question)) + 58) / 2, kHintRow);
    for (;;) {
        const int key = getch();
        if (key == kKeyExtended) {
            getch();
            continue;
        }
        const char answer = upper(static_cast<char>(key));
        if (answer == 'Y' || answer == 'N') {
            return answer;
        }
    }
}

}  // namespace

char get_record() {
    locations& entry = destination[kSpareSlot];
    for (;;) {
        const bool callsign = ask(kCallsignRow, kCallsignHint, qthtext[kCallsignPrompt], "",
                                  RowClear::none, [&](std::size_t length) {
                                      if (length == 0) {
                                          return Verdict::ask_again;
                                      }
                                      if (length >= entry.callsign.size()) {
                                          return Verdict::reject;
                                      }
                                      upper_case_input();
                                      store_input(entry.callsign);
                                      return Verdict::accept;
                                  });
        if (!callsign) {
            return kCancelled;
        }

        const bool city = ask(kCityRow, kCityHint, qthtext[kCityPrompt], "", RowClear::none,
                              [&](std::size_t length) {
                                  if (length >= entry.city.size()) {
                                      return Verdict::reject;
                                  }
                                  store_input(entry.city);
                                  return Verdict::accept;
                              });
        if (!city) {
            return kCancelled;
        }

        entry.state[0] = '\0';
        const bool country = ask(kCountryRow, kCountryHint, qthtext[kCountryPrompt], "USA",
                                 RowClear::none, [&](std::size_t length) {
                                     if (same_ignoring_case(input.data(), "USA")) {
                                         upper_case_input();
                                     }
                                     if (length >= entry.country.size()) {
                                         return Verdict::reject;
                                     }
                                     store_input(entry.country);
                                     return Verdict::accept;
                                 });
        if (!country) {
            quit();  // the exit text stays the one of a normal end
        }

        const bool usa = same_ignoring_case(entry.country.data(), "USA");
        if (usa || same_ignoring_case(entry.country.data(), "Canada")) {
            const bool state =
                ask(kStateRow, kStateHint, qthtext[usa ? kStatePrompt : kProvincePrompt], "",
                    RowClear::none, [&](std::size_t length) {
                        if (length != 2) {
                            return Verdict::reject;
                        }
                        upper_case_input();
                        store_input(entry.state);
                        return Verdict::accept;
                    });
            if (!state) {
                return kCancelled;
            }
        }
        textcolor(kBlack);

        std::optional<GridCentre> grid;
        const bool latitude =
            ask(kLatitudeRow, kLatitudeHint, qthtext[kLatitudePrompt], "", RowClear::after_prompt,
                [&](std::size_t) {
                    // A locator, which a latitude never is, gives both.
                    grid = locator_centre(input.data());
                    if (grid) {
                        entry.latitude = grid->latitude;
                        entry.longitude = grid->longitude;
                        return Verdict::accept;
                    }
                    // Stored at every attempt, accepted or not.
                    const form_coordinate read =
                        read_form_coordinate(input.data(), form_axis::latitude);
                    entry.latitude = read.degrees;
                    return check_coordinate(read, 90.0, kLatitudeRow, kLatitudePrompt);
                });
        if (!latitude) {
            return kCancelled;
        }
        textcolor(kBlack);

        bool longitude = true;
        if (grid) {
            show_grid_centre(
                kPromptColumn + static_cast<int>(std::strlen(qthtext[kLatitudePrompt])),
                kLatitudeRow, kPromptColumn, qthtext[kLongitudePrompt], grid->latitude,
                grid->longitude);
        } else {
            longitude =
                ask(kLongitudeRow, kLongitudeHint, qthtext[kLongitudePrompt], "",
                    RowClear::before_prompt, [&](std::size_t) {
                        const form_coordinate read =
                            read_form_coordinate(input.data(), form_axis::longitude);
                        entry.longitude = read.degrees;
                        return check_coordinate(read, 180.0, kLongitudeRow, kLongitudePrompt);
                    });
        }

        if (confirmation() == 'Y') {
            return longitude ? 'Y' : kCancelled;
        }
    }
}
