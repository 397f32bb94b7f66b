#include "platform/terminal/terminal_status.h"

#include <cstdint>
#include <vector>

#include "platform/model/cp437.h"

namespace platform::terminal {

int status_row(int rows, RowSpan shown) {
    if (shown.last < rows) {
        return rows;
    }
    return shown.first > 1 ? 1 : 0;
}

void put_status_line(Frame& frame, int row, std::string_view status) {
    if (row < 1 || row > frame.rows) {
        return;
    }
    const std::vector<std::uint8_t> characters = pc_characters(status);
    int column = 1;
    for (const std::uint8_t ch : characters) {
        if (column > frame.columns) {
            break;
        }
        frame.at(column++, row) = TermCell::make(cp437_to_utf8(ch), 7, 0);
    }
}

}  // namespace platform::terminal
