#include "platform/host/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "platform/host/file_in_place.h"

namespace platform {
namespace {

// A temporary is the file's name, this mark and kRandomChars letters or digits.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomChars = 8;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameTries = 100;
// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// Gives `name` fresh temporary names of `target` until `make` succeeds with one; false with
// errno when every name was taken or `make` failed otherwise.
template <typename Make>
bool on_a_fresh_name(const std::string& target, std::string& name, Make make) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::array<unsigned char, kRandomChars> random{};
        if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
            return false;
        }
        name = target + std::string(kTemporaryMark);
        for (const unsigned char byte : random) {
            name += kAlphabet[byte % kAlphabet.size()];
        }
        if (make(name)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

// A new file beside `target` that no one else can have: created exclusively, so an existing
// name, a planted link included, is never opened. -1 with errno when none can be made.
int create_temporary(const std::string& target, mode_t mode, std::string& name) {
    int fd = -1;
    on_a_fresh_name(target, name, [&](const std::string& candidate) {
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return fd >= 0;
    });
    return fd;
}

// A folder where the process may not create a file: the file is written in place there.
bool folder_refuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

bool is_symlink(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

// Follows the links from `name` to the name where nothing is yet; false with errno when the
// chain does not end so.
bool follow_to_missing_end(std::string& name) {
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::array<char, PATH_MAX> text{};
        const ssize_t length = ::readlink(name.c_str(), text.data(), text.size() - 1);
        if (length <= 0) {
            return false;
        }
        const std::string next(text.data(), static_cast<std::size_t>(length));
        name = next.front() == '/' ? next : folder_of(name) + "/" + next;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            return errno == ENOENT;
        }
        if (!S_ISLNK(info.st_mode)) {
            errno = EEXIST;
            return false;
        }
    }
    errno = ELOOP;
    return false;
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// Removes the regular files of `folder` named as temporaries of `name` that `may_go` lets go
// (given the folder and the entry's name), and syncs the folder when one went.
template <typename MayGo>
void remove_temporaries(const std::string& folder, const std::string& name, MayGo may_go) {
    const std::unique_ptr<DIR, FolderCloser> listing(::opendir(folder.c_str()));
    if (!listing) {
        return;
    }
    const int at = ::dirfd(listing.get());
    bool removed = false;
    while (const dirent* entry = ::readdir(listing.get())) {
        struct stat info {};
        if (is_temporary_of(entry->d_name, name) &&
            ::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && may_go(at, entry->d_name, info)) {
            removed = ::unlinkat(at, entry->d_name, 0) == 0 || removed;
        }
    }
    if (removed) {
        sync_folder_of(folder + "/" + name);
    }
}

// The temporaries of a command's output that no living rewrite holds locked: those a SIGKILL
// left behind. The lock is taken only to see that it is free, on the very file the name holds.
void remove_abandoned_temporaries(const std::string& target) {
    remove_temporaries(
        folder_of(target), name_of(target),
        [](int at, const char* entry, const struct stat& named) {
            const int fd =
                ::openat(at, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            struct stat held {};
            const bool abandoned = fd >= 0 && ::fstat(fd, &held) == 0 &&
                                   held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
                                   ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (fd >= 0) {
                ::close(fd);
            }
            return abandoned;
        });
}

// ---- the catchable signals that end a command, while its temporary has a name ----

constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

sigset_t ending_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kEndingSignals) {
        sigaddset(&signals, signal);
    }
    return signals;
}

// Runs `step` with the ending signals held back, and gives its result.
template <typename Step>
auto with_signals_held(Step step) {
    const sigset_t held = ending_signals();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &held, &before);
    const auto result = step();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return result;
}

// The one named temporary that the handler removes, and the actions it stands in for.
std::array<char, PATH_MAX> g_doomed{};
std::array<struct sigaction, kEndingSignals.size()> g_before{};

extern "C" void remove_temporary_and_end(int signal) {
    ::unlink(g_doomed.data());
    // The action went back to the default on entry: raised again, the signal ends the
    // process as soon as this returns, as it would have done without a temporary.
    ::raise(signal);
}

// With the signals held. A signal the process ignores stays ignored.
bool remove_on_signals(const std::string& temporary) {
    if (temporary.size() >= g_doomed.size()) {
        return false;
    }
    std::memcpy(g_doomed.data(), temporary.c_str(), temporary.size() + 1);
    struct sigaction removal {};
    removal.sa_handler = remove_temporary_and_end;
    removal.sa_mask = ending_signals();
    removal.sa_flags = SA_RESETHAND;
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
        ::sigaction(kEndingSignals[k], nullptr, &g_before[k]);
        if (g_before[k].sa_handler != SIG_IGN) {
            ::sigaction(kEndingSignals[k], &removal, nullptr);
        }
    }
    return true;
}

void stop_removing_on_signals() {
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
        ::sigaction(kEndingSignals[k], &g_before[k], nullptr);
    }
}

}  // namespace

FileRewrite::FileRewrite(const char* path, Mode mode) : mode_(mode), target_(path) {
    // Tried where a plain rewrite would open it, but without emptying it; a pipe without a
    // reader is refused rather than waited for.
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            return;
        }
        regular_ = true;
        if (is_symlink(path)) {
            if (mode_ == Mode::output) {
                // The link's target is made where it points, and takes its name whole.
                if (follow_to_missing_end(target_)) {
                    begin_temporary(0666);
                }
                return;
            }
            // A link to nothing yet: its target is made, as a plain rewrite would.
            fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            return;
        }
        begin_temporary(0666);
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
    if (!begin_temporary(0600)) {
        const int error = errno;
        if (mode_ == Mode::data_file && folder_refuses(error)) {
            begin_in_place(fd, path);
            return;
        }
        ::close(fd);
        errno = error;
        return;
    }
    ::close(fd);
    // The owner first: a change of owner may clear mode bits.
    if (::fchown(fd_, info.st_uid, info.st_gid) != 0) {
        // Only a privileged process may give a file away; the new file stays its own.
    }
    ::fchmod(fd_, info.st_mode & 07777);
}

FileRewrite::~FileRewrite() {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
    if (on_signals_) {
        stop_removing_on_signals();
    }
    close_file();
}

bool FileRewrite::begin_temporary(mode_t mode) {
    if (mode_ == Mode::data_file) {
        fd_ = create_temporary(target_, mode, temporary_);
    } else {
        remove_abandoned_temporaries(target_);
        // Unnamed where it can be given a name later, through the process's own descriptors.
        if (::access("/proc/self/fd", F_OK) == 0) {
            fd_ = ::open(folder_of(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fd_ >= 0) {
                kind_ = Kind::unnamed;
                ::flock(fd_, LOCK_EX | LOCK_NB);
                return true;
            }
            // EOPNOTSUPP: a file system without unnamed files; EISDIR: a kernel without them.
            if (errno != EOPNOTSUPP && errno != EISDIR) {
                return false;
            }
        }
        // No signal comes between making the name and arranging its removal.
        fd_ = with_signals_held([this, mode] {
            const int fd = create_temporary(target_, mode, temporary_);
            if (fd >= 0) {
                ::flock(fd, LOCK_EX | LOCK_NB);
                on_signals_ = remove_on_signals(temporary_);
            }
            return fd;
        });
    }
    if (fd_ < 0) {
        temporary_.clear();
        return false;
    }
    kind_ = Kind::named;
    return true;
}

// A regular file written in place gets its new content at the commit, through a descriptor
// that can also read the old bytes, where the file allows it.
void FileRewrite::begin_in_place(int fd, const char* path) {
    const int both = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct stat opened {
    }, reopened{};
    if (both >= 0 && ::fstat(fd, &opened) == 0 && ::fstat(both, &reopened) == 0 &&
        opened.st_dev == reopened.st_dev && opened.st_ino == reopened.st_ino) {
        ::close(fd);
        fd_ = both;
        return;
    }
    if (both >= 0) {
        ::close(both);
    }
    fd_ = fd;
}

bool FileRewrite::close_file() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

bool FileRewrite::write(const void* data, std::size_t bytes) {
    if (fd_ < 0) {
        return false;
    }
    if (in_place() && regular_) {
        try {
            pending_.append(static_cast<const char*>(data), bytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    return write_all(fd_, data, bytes);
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
    if (in_place() && regular_) {
        pending_.resize(
            std::min(pending_.size(), static_cast<std::size_t>(std::max<off_t>(bytes, 0))));
        return;
    }
    if (fd_ >= 0 && ::ftruncate(fd_, bytes) != 0) {
        // A device or pipe keeps what it was given.
    }
}

bool FileRewrite::commit(bool written) {
    if (fd_ < 0) {
        return false;
    }
    if (in_place()) {
        // Devices and pipes have nothing to sync.
        const bool ok = written && (!regular_ || overwrite_in_place(fd_, pending_));
        return close_file() && ok;
    }
    const bool synced = written && ::fsync(fd_) == 0;
    if (mode_ == Mode::output) {
        // A command's temporary stays locked, and the ending signals wait, until it has taken
        // the file's place or is gone.
        return with_signals_held([this, synced] { return replace_target(synced); });
    }
    // A close can report a delayed write error.
    return replace_target(close_file() && synced);
}

bool FileRewrite::replace_target(bool ready) {
    const bool ok = ready && (kind_ == Kind::named || name_unnamed()) &&
                    std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
    temporary_.clear();
    if (on_signals_) {
        stop_removing_on_signals();
        on_signals_ = false;
    }
    close_file();
    if (ok) {
        sync_folder_of(target_);
    }
    return ok;
}

// The complete unnamed temporary gets a fresh name beside the target, for the rename.
bool FileRewrite::name_unnamed() {
    std::array<char, 32> self{};
    std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", fd_);
    if (on_a_fresh_name(target_, temporary_, [&](const std::string& candidate) {
            return ::linkat(AT_FDCWD, self.data(), AT_FDCWD, candidate.c_str(),
                            AT_SYMLINK_FOLLOW) == 0;
        })) {
        return true;
    }
    temporary_.clear();
    return false;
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
    remove_temporaries(".", name, [](int, const char*, const struct stat&) { return true; });
}

}  // namespace platform
