#include "cluster/spot.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>

#include "geo/locator.h"

namespace cluster {
namespace {

bool blank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' || u == 0x7f;
}

// The next word of `rest`, which moves past it; empty at the end.
std::string_view next_word(std::string_view& rest) {
    std::size_t start = 0;
    while (start < rest.size() && blank(rest[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < rest.size() && !blank(rest[end])) {
        ++end;
    }
    const std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

// `text` without the blanks at its end.
std::string_view trimmed_end(std::string_view text) {
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The last word of `text`, which loses it and the blanks before it.
std::string_view last_word(std::string_view& text) {
    text = trimmed_end(text);
    std::size_t start = text.size();
    while (start > 0 && !blank(text[start - 1])) {
        --start;
    }
    const std::string_view word = text.substr(start);
    text.remove_suffix(word.size());
    return word;
}

bool same_letters(std::string_view word, std::string_view lower) {
    return std::equal(word.begin(), word.end(), lower.begin(), lower.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// A callsign in upper case into `out`: letters, digits and the characters of `extra`, with a
// letter and (for a DX call) a digit among them, short enough for the record.
bool copy_call(std::string_view word, std::string_view extra, bool needs_digit,
               std::array<char, kCallBytes>& out) {
    if (word.empty() || word.size() >= out.size()) {
        return false;
    }
    bool letter = false;
    bool digit = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        letter = letter || is_letter(c);
        digit = digit || is_digit(c);
        if (!is_letter(c) && !is_digit(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    out[word.size()] = '\0';
    return letter && (digit || !needs_digit);
}

// Kilohertz as nodes write them ("14025.0", "1296000.0"): digits with a point at most.
bool frequency(std::string_view word, double* khz) {
    if (word.empty() ||
        !std::all_of(word.begin(), word.end(), [](char c) { return is_digit(c) || c == '.'; })) {
        return false;
    }
    const auto [end, error] =
        std::from_chars(word.data(), word.data() + word.size(), *khz, std::chars_format::fixed);
    return error == std::errc() && end == word.data() + word.size() && *khz > 0 && *khz < 1e9;
}

bool time_of_day(std::string_view word) {
    return word.size() == 5 && std::all_of(word.begin(), word.begin() + 4, is_digit) &&
           (word[4] == 'Z' || word[4] == 'z') && (word[0] - '0') * 10 + (word[1] - '0') < 24 &&
           word[2] < '6';
}

// A four- or six-character locator, its field and square letters in upper case.
bool copy_grid(std::string_view word, std::array<char, kGridBytes>& out) {
    if (word.size() > 6 || !locator_centre(word)) {
        return false;
    }
    std::fill(out.begin(), out.end(), '\0');
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        out[i] = static_cast<char>(i < 2 ? std::toupper(c) : i < 4 ? c : std::tolower(c));
    }
    return true;
}

// The comment, cut to the record where a UTF-8 character begins, control characters as
// blanks: none of the node's reaches a terminal the comment is shown on.
void copy_comment(std::string_view text, std::array<char, kCommentBytes>& out) {
    std::size_t size = std::min(text.size(), out.size() - 1);
    if (size < text.size()) {
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
            --size;
        }
    }
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size), out.begin(),
                   [](char c) { return blank(c) ? ' ' : c; });
    out[size] = '\0';
}

}  // namespace

std::optional<Spot> parse_spot(std::string_view line) {
    Spot spot{};
    std::string_view rest = line;
    if (!same_letters(next_word(rest), "dx") || !same_letters(next_word(rest), "de")) {
        return std::nullopt;
    }
    // The spotter's field may lose its colon or the blank after it to a long frequency.
    std::string_view spotter = next_word(rest);
    std::string_view freq;
    if (const std::size_t colon = spotter.find(':'); colon != std::string_view::npos) {
        freq = spotter.substr(colon + 1);
        spotter = spotter.substr(0, colon);
    }
    if (freq.empty()) {
        freq = next_word(rest);
    }
    if (!copy_call(spotter, "/-#", false, spot.spotter) || !frequency(freq, &spot.frequency_khz) ||
        !copy_call(next_word(rest), "/", true, spot.dx_call)) {
        return std::nullopt;
    }
    // From the end: the time, with at most two words after it.
    std::string_view body = rest;
    std::string_view after[2];
    int words_after = 0;
    std::string_view time = last_word(body);
    while (!time_of_day(time)) {
        if (words_after == 2 || time.empty()) {
            return std::nullopt;
        }
        after[words_after++] = time;
        time = last_word(body);
    }
    std::copy_n(time.begin(), 5, spot.time.begin());
    spot.time[4] = 'Z';
    if (words_after == 1) {
        copy_grid(after[0], spot.spotter_grid);
    }
    // set/dxgrid ends the comment's field with " LLLL", one blank before the time; a grid
    // that ends a comment of its own has the field's padding after it.
    std::string_view comment = body;
    const std::string_view grid = last_word(comment);
    if (grid.data() + grid.size() + 1 != time.data() || !copy_grid(grid, spot.dx_grid)) {
        comment = body;
    }
    std::string_view front = trimmed_end(comment);
    while (!front.empty() && blank(front.front())) {
        front.remove_prefix(1);
    }
    copy_comment(front, spot.comment);
    return spot;
}

}  // namespace cluster
