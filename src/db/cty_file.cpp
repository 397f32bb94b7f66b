#include "db/cty_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/file_handle.h"

namespace {

// The pages of size bytes at text made present in one request: the kernel's one pass costs a
// third less than a fault for each as they are first written. A kernel that does not know the
// request leaves them to come as they are touched.
void make_present(char* text, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(text) + page - 1) / page * page;
    const auto last = (reinterpret_cast<std::uintptr_t>(text) + size) / page * page;
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
#else
    static_cast<void>(text);
    static_cast<void>(size);
#endif
}

// The rest of the file into text, with room for the size fstat saw and a byte beyond it, so
// that a file of that size takes one read; reading stops once text holds more than
// kMaxCtyFileBytes. False for a read error.
bool read_whole(int fd, std::size_t size_seen, std::string& text) {
    constexpr auto kLimit = static_cast<std::size_t>(kMaxCtyFileBytes);
    text.reserve(std::min(size_seen, kLimit) + 1);
    make_present(text.data(), text.capacity());
    text.resize(std::min(size_seen, kLimit) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (got > kLimit) {
                break;
            }
            text.resize(std::min(2 * got, kLimit + 1));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return true;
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
    UniqueFd file;
    file.reset(fd);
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
    if (!read_whole(fd, static_cast<std::size_t>(info.st_size), text)) {
        text.clear();
        return CtyRead::unreadable;
    }
    if (text.size() > static_cast<std::size_t>(kMaxCtyFileBytes)) {
        // Grown past the limit while it was read.
        text.clear();
        return damaged(error, "far larger than a country file");
    }
    return CtyRead::read;
}

CtyRead read_cty_file(const char* path, std::optional<CtyTable>& table, CtyError* error) {
    table.reset();
    std::string text;
    const CtyRead outcome = read_cty_text(path, text, error);
    if (outcome != CtyRead::read) {
        return outcome;
    }
    table = parse_cty_in_place(std::move(text), error);
    return table ? CtyRead::read : CtyRead::damaged;
}
