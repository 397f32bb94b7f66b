#include "file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace platform {
namespace {

// A temporary is the file's name, this mark and kRandomChars letters or digits.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomChars = 8;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameTries = 100;

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool is_temporary_of(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + kTemporaryMark.size() + kRandomChars ||
        !entry.starts_with(name) ||
        entry.substr(name.size(), kTemporaryMark.size()) != kTemporaryMark) {
        return false;
    }
    return entry.substr(name.size() + kTemporaryMark.size()).find_first_not_of(kAlphabet) ==
           std::string_view::npos;
}

// A new file beside `target` that no one else can have: created exclusively, so an existing
// name, a planted link included, is never opened. -1 with errno when none can be made.
int create_temporary(const std::string& target, mode_t mode, std::string& name) {
    const std::string prefix = target + std::string(kTemporaryMark);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::array<unsigned char, kRandomChars> random{};
        if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
            return -1;
        }
        name = prefix;
        for (const unsigned char byte : random) {
            name += kAlphabet[byte % kAlphabet.size()];
        }
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// A folder where the process may not create a file: the file is written in place there.
bool folder_refuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

bool is_symlink(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

FileRewrite::FileRewrite(const char* path) : target_(path) {
    // Tried where a plain rewrite would open it, but without emptying it; a pipe without a
    // reader is refused rather than waited for.
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            return;
        }
        if (is_symlink(path)) {
            // A link to nothing yet: its target is made, as a plain rewrite would.
            regular_ = true;
            fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            return;
        }
        regular_ = true;
        fd_ = create_temporary(target_, 0666, temporary_);
        if (fd_ < 0) {
            temporary_.clear();
        }
        return;
    }

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return;
    }
    regular_ = S_ISREG(info.st_mode);
    if (!regular_) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        fd_ = fd;
        return;
    }
    if (is_symlink(path)) {
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path, nullptr),
                                                               &std::free);
        if (!real) {
            ::close(fd);
            return;
        }
        target_ = real.get();
    }
    const int fresh = create_temporary(target_, 0600, temporary_);
    if (fresh < 0) {
        temporary_.clear();
        if (folder_refuses(errno) && ::ftruncate(fd, 0) == 0) {
            fd_ = fd;
        } else {
            ::close(fd);
        }
        return;
    }
    ::close(fd);
    // The owner first: a change of owner may clear mode bits.
    if (::fchown(fresh, info.st_uid, info.st_gid) != 0) {
        // Only a privileged process may give a file away; the new file stays its own.
    }
    ::fchmod(fresh, info.st_mode & 07777);
    fd_ = fresh;
}

FileRewrite::~FileRewrite() {
    close_file();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

bool FileRewrite::close_file() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

bool FileRewrite::write(const void* data, std::size_t bytes) {
    return fd_ >= 0 && write_all(fd_, data, bytes);
}

bool write_all(int fd, const void* data, std::size_t bytes) {
    const auto* next = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t written = ::write(fd, next, bytes);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        bytes -= static_cast<std::size_t>(written);
    }
    return true;
}

void FileRewrite::truncate(off_t bytes) {
    if (fd_ >= 0 && ::ftruncate(fd_, bytes) != 0) {
        // A device or pipe keeps what it was given.
    }
}

bool FileRewrite::commit(bool written) {
    if (fd_ < 0) {
        return false;
    }
    // Devices and pipes have nothing to sync.
    bool ok = written && (!regular_ || ::fsync(fd_) == 0);
    // A close can report a delayed write error.
    ok = close_file() && ok;
    if (in_place()) {
        return ok;
    }
    ok = ok && std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (ok) {
        sync_folder_of(target_);
    } else {
        ::unlink(temporary_.c_str());
    }
    temporary_.clear();
    return ok;
}

void FileRewrite::remove_target() {
    struct stat info {};
    if (regular_ && ::lstat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        ::unlink(target_.c_str());
        sync_folder_of(target_);
    }
}

void sync_folder_of(const std::string& path) {
    const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        // Some file systems cannot sync a folder; the rename stands all the same.
        ::fsync(folder);
        ::close(folder);
    }
}

void remove_stale_temporaries(const char* name) {
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir("."));
    if (!folder) {
        return;
    }
    bool removed = false;
    while (const dirent* entry = ::readdir(folder.get())) {
        struct stat info {};
        if (is_temporary_of(entry->d_name, name) && ::lstat(entry->d_name, &info) == 0 &&
            S_ISREG(info.st_mode)) {
            removed = ::unlink(entry->d_name) == 0 || removed;
        }
    }
    if (removed) {
        sync_folder_of(name);
    }
}

}  // namespace platform
