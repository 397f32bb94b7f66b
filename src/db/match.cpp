#include "db/match.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ui/state.h"

namespace {

bool record_matches(const locations& record, std::int16_t kind, const char* text) {
    switch (kind) {
        case 0:
            return field_matches(record.callsign.data(), record.callsign.size(), text);
        case 1:
            return field_matches(record.city.data(), record.city.size(), text);
        case 2:
            return field_matches(record.state.data(), record.state.size(), text);
        case 3:
            return field_matches(record.country.data(), record.country.size(), text);
        default:
            return false;
    }
}

}  // namespace

bool field_matches(const char* field, std::size_t field_size, const char* text) {
    const std::size_t length = std::strlen(text);
    if (length > field_size) {
        return false;
    }
    for (std::size_t k = 0; k < length; ++k) {
        // A terminator inside the typed length means the field is the shorter one.
        const auto f = static_cast<unsigned char>(field[k]);
        if (f == '\0' || std::toupper(f) != std::toupper(static_cast<unsigned char>(text[k]))) {
            return false;
        }
    }
    return true;
}

std::int16_t next_match(std::int16_t after) {
    const int last = std::min<int>(records, kMaxRecords) - 1;
    const int first = after + 1;
    if (fkey == 0) {
        // The table is sorted by callsign, so equal beginnings sit side by side.
        if (first >= 0 && first <= last && record_matches(destination[first], 0, input.data())) {
            return static_cast<std::int16_t>(first);
        }
        return -1;
    }
    for (int k = std::max(first, 0); k <= last; ++k) {
        if (record_matches(destination[k], fkey, input.data())) {
            return static_cast<std::int16_t>(k);
        }
    }
    return -1;
}
