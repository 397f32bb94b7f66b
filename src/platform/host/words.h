// A line of text as its words.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace platform {

// The words of `text`, separated by runs of the characters in `blanks`.
inline std::vector<std::string_view> split_words(std::string_view text,
                                                 std::string_view blanks = " \t") {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(blanks, at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t stop = std::min(text.find_first_of(blanks, start), text.size());
        result.push_back(text.substr(start, stop - start));
        at = stop;
    }
    return result;
}

}  // namespace platform
