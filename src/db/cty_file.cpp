#include "db/cty_file.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/file_handle.h"

namespace {

// The published file is about a third of a megabyte; anything far larger is not one.
constexpr long kMaxCountryFileBytes = 16L * 1024 * 1024;

std::optional<std::string> read_whole(std::FILE* file) {
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
        if (static_cast<long>(text.size()) > kMaxCountryFileBytes) {
            return std::nullopt;
        }
    }
    if (std::ferror(file)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

cty_read read_cty_file(const char* path, std::optional<CtyTable>& table, CtyError& error) {
    table.reset();
    errno = 0;
    const FileHandle file = open_file(path, "rb");
    if (!file) {
        return errno == ENOENT ? cty_read::missing : cty_read::unreadable;
    }
    const auto text = read_whole(file.get());
    if (!text) {
        return cty_read::unreadable;
    }
    table = parse_cty(*text, error);
    return table ? cty_read::read : cty_read::damaged;
}
