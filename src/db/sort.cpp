#include "db/sort.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "db/location_file.h"
#include "db/record_copy.h"
#include "platform/colors.h"
#include "platform/console.h"
#include "ui/state.h"

using namespace platform;

namespace {

constexpr const char* kPleaseWait = "Please Wait!";

// Only a to z are folded: callsigns are plain ASCII and other bytes keep their order.
unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// True when callsign a sorts after callsign b; a callsign that is the beginning of another
// comes first, and equal keys never count as out of order so their records keep their order.
template <std::size_t N>
bool sorts_after(const std::array<char, N>& a, const std::array<char, N>& b) {
    for (std::size_t k = 0; k < N; ++k) {
        const unsigned char ca = folded(a[k]);
        const unsigned char cb = folded(b[k]);
        if (ca != cb) {
            return ca > cb;  // a NUL ends the shorter callsign and is the smallest byte
        }
        if (ca == '\0') {
            return false;
        }
    }
    return false;
}

}  // namespace

std::int16_t swap(std::int16_t i) {
    copy_record(destination[kSpareSlot], destination[i + 1]);
    copy_record(destination[i + 1], destination[i]);
    copy_record(destination[i], destination[kSpareSlot]);
    return 0;
}

void sort() {
    std::int16_t nofind = 0;
    do {
        // The message is the user's only sign of progress through a long sort.
        clrscr();
        textcolor(kRed);
        gotoxy(31 - static_cast<int>(std::strlen(kPleaseWait)) / 2, 6);
        cprintf("%s", kPleaseWait);
        nofind = 1;
        for (std::int16_t i = 0; i < records - 1; ++i) {
            if (sorts_after(destination[i].callsign, destination[i + 1].callsign)) {
                nofind = swap(i);
            }
        }
    } while (nofind == 0);
    write_locations("\"Sort\" Can't open location.dat");
}
