#include "db/cty_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/host/file_handle.h"

namespace {

std::optional<std::string> read_whole(std::FILE* file) {
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
        if (static_cast<long>(text.size()) > kMaxCtyFileBytes) {
            return std::nullopt;
        }
    }
    if (std::ferror(file)) {
        return std::nullopt;
    }
    return text;
}

CtyRead damaged(CtyError* error, const char* what) {
    *error = {1, what};
    return CtyRead::damaged;
}

}  // namespace

CtyRead read_cty_text(const char* path, std::string& text, CtyError* error) {
    text.clear();
    // Never blocking: a FIFO or a device by that name would hold the open, or the reads, for
    // ever.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? CtyRead::missing : CtyRead::unreadable;
    }
    const FileHandle file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return CtyRead::unreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        return CtyRead::unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return damaged(error, "not a regular file");
    }
    if (info.st_size > kMaxCtyFileBytes) {
        return damaged(error, "far larger than a country file");
    }
    auto whole = read_whole(file.get());
    if (!whole) {
        // Grown past the limit while it was read, or a read error.
        return std::ferror(file.get()) ? CtyRead::unreadable
                                       : damaged(error, "far larger than a country file");
    }
    text = std::move(*whole);
    return CtyRead::read;
}

CtyRead read_cty_file(const char* path, std::optional<CtyTable>& table, CtyError* error) {
    table.reset();
    std::string text;
    const CtyRead outcome = read_cty_text(path, text, error);
    if (outcome != CtyRead::read) {
        return outcome;
    }
    table = parse_cty(text, error);
    return table ? CtyRead::read : CtyRead::damaged;
}
