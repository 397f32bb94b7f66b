#include "platform/host/file_in_place.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/file_rewrite.h"

namespace platform {
namespace {

bool within_file_size_limit(off_t bytes) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           static_cast<rlim_t>(bytes) <= limit.rlim_cur;
}

// Room on the disk for the first `bytes`, taken before anything is overwritten. Where the
// file system cannot reserve, the writes find out.
bool reserve(int fd, off_t bytes) {
    return bytes == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, bytes) == 0 ||
           errno == EOPNOTSUPP || errno == ENOSYS;
}

bool read_start(int fd, std::string& bytes) {
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_start(int fd, const std::string& bytes) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, bytes.data(), bytes.size());
}

}  // namespace

bool overwrite_in_place(int fd, const std::string& content) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    const off_t old_size = info.st_size;
    const auto new_size = static_cast<off_t>(content.size());
    if (!within_file_size_limit(new_size)) {
        errno = EFBIG;
        return false;
    }
    std::string old(static_cast<std::size_t>(std::min(old_size, new_size)), '\0');
    const bool saved = read_start(fd, old);
    if (!reserve(fd, new_size)) {
        return false;
    }
    if (write_start(fd, content) && ::fsync(fd) == 0 &&
        (new_size >= old_size || ::ftruncate(fd, new_size) == 0)) {
        // Cut to its length, the file holds the new content whole: nothing to put back.
        return new_size >= old_size || ::fsync(fd) == 0;
    }
    const int error = errno;
    if (saved && write_start(fd, old) && (new_size <= old_size || ::ftruncate(fd, old_size) == 0)) {
        ::fsync(fd);
    }
    errno = error;
    return false;
}

}  // namespace platform
