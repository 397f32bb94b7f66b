// Faults for the program's own file calls, preloaded (LD_PRELOAD) into a run of the real
// program. Set in the environment:
//   TALVOREN_FAULT_FILE    the calls counted: those on files whose name begins with this
//   TALVOREN_FAULT_FOLDER  or else those on any file in this folder (an absolute path)
//   TALVOREN_FAULT_OP      write, fsync, close, rename, fread, flock or fallocate
//   TALVOREN_FAULT_CALL    which counted call of that kind (1 is the first); default 1
//   TALVOREN_FAULT_ACTION  fail: the call fails (EIO; flock ENOLCK, fallocate ENOSPC) without
//                                doing anything, a close closes and then reports EIO;
//                          kill: SIGKILL before the call; kill-after: SIGKILL after it;
//                          half: a write writes half its bytes, then SIGKILL;
//                          full: a write writes half its bytes and says so, and the next
//                                write of a counted file fails with ENOSPC (a disk filling up);
//                          stall: creates the file TALVOREN_FAULT_STALLED, waits until the
//                                 file TALVOREN_FAULT_GO exists, then makes the call
//   TALVOREN_FAULT_BYTES   for fread: the bytes that read well before every read fails
//   TALVOREN_FAULT_NO_TMPFILE  when set, besides: every open of an unnamed file (O_TMPFILE)
//                          fails with EOPNOTSUPP, as on a file system that has none
//   TALVOREN_FAULT_LOG     a file that gets one line per rename and per fsync of any file:
//                          "rename NAME NAME", "fsync NAME" or "fsync folder"
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fd_path(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool is_folder(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string folder_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        return slash == 0 ? "/" : path.substr(0, slash);
    }
    char here[PATH_MAX];
    return getcwd(here, sizeof here) != nullptr ? here : "";
}

bool counted(const std::string& path) {
    const char* folder = setting("TALVOREN_FAULT_FOLDER");
    if (*folder != '\0') {
        return folder_name(path) == folder;
    }
    const char* prefix = setting("TALVOREN_FAULT_FILE");
    return *prefix != '\0' && base_name(path).rfind(prefix, 0) == 0;
}

void log_line(const std::string& line) {
    const char* log = setting("TALVOREN_FAULT_LOG");
    if (*log == '\0') {
        return;
    }
    using WriteFn = ssize_t (*)(int, const void*, size_t);
    static const auto real_write = real<WriteFn>("write");
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string text = line + "\n";
        real_write(fd, text.data(), text.size());
        close(fd);
    }
}

enum class Action { none, fail, kill, kill_after, half, full, stall };

// What to do with this call of `op` on `path`.
Action action_for(const char* op, const std::string& path) {
    if (std::strcmp(setting("TALVOREN_FAULT_OP"), op) != 0 || !counted(path)) {
        return Action::none;
    }
    static int calls = 0;
    const char* wanted = setting("TALVOREN_FAULT_CALL");
    if (++calls != (*wanted != '\0' ? std::atoi(wanted) : 1)) {
        return Action::none;
    }
    const std::string action = setting("TALVOREN_FAULT_ACTION");
    if (action == "fail") {
        return Action::fail;
    }
    if (action == "kill") {
        return Action::kill;
    }
    if (action == "kill-after") {
        return Action::kill_after;
    }
    if (action == "half") {
        return Action::half;
    }
    if (action == "full") {
        return Action::full;
    }
    return action == "stall" ? Action::stall : Action::none;
}

[[noreturn]] void die() {
    kill(getpid(), SIGKILL);
    std::abort();
}

void stall() {
    const int marker =
        open(setting("TALVOREN_FAULT_STALLED"), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0) {
        close(marker);
    }
    // At most a minute, so that a test that never says go cannot hang.
    for (int k = 0; k < 6000 && access(setting("TALVOREN_FAULT_GO"), F_OK) != 0; ++k) {
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

// Runs `call` as the action says; `fail_result` is what a failing call returns.
template <typename Call>
auto act(Action action, Call call, decltype(call()) fail_result, int fail_errno = EIO) {
    switch (action) {
        case Action::fail:
            errno = fail_errno;
            return fail_result;
        case Action::kill:
            die();
        case Action::stall:
            stall();
            break;
        case Action::kill_after: {
            call();
            die();
        }
        case Action::none:
        case Action::half:
        case Action::full:
            break;
    }
    return call();
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t bytes) {
    using Fn = ssize_t (*)(int, const void*, size_t);
    static const auto next = real<Fn>("write");
    static bool disk_full = false;
    const std::string path = fd_path(fd);
    if (disk_full && counted(path)) {
        disk_full = false;
        errno = ENOSPC;
        return -1;
    }
    const Action action = action_for("write", path);
    if (action == Action::half) {
        next(fd, data, bytes / 2);
        die();
    }
    if (action == Action::full) {
        disk_full = true;
        return next(fd, data, bytes / 2);
    }
    return act(
        action, [&] { return next(fd, data, bytes); }, ssize_t{-1});
}

int fsync(int fd) {
    using Fn = int (*)(int);
    static const auto next = real<Fn>("fsync");
    const std::string path = fd_path(fd);
    log_line(is_folder(fd) ? "fsync folder" : "fsync " + base_name(path));
    return act(
        action_for("fsync", path), [&] { return next(fd); }, -1);
}

int close(int fd) {
    using Fn = int (*)(int);
    static const auto next = real<Fn>("close");
    const Action action = action_for("close", fd_path(fd));
    if (action == Action::fail) {
        next(fd);
        errno = EIO;
        return -1;
    }
    return act(
        action, [&] { return next(fd); }, -1);
}

int rename(const char* from, const char* to) {
    using Fn = int (*)(const char*, const char*);
    static const auto next = real<Fn>("rename");
    log_line("rename " + base_name(from) + " " + base_name(to));
    return act(
        action_for("rename", from), [&] { return next(from, to); }, -1);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    using Fn = int (*)(int, int, off_t, off_t);
    static const auto next = real<Fn>("fallocate");
    return act(
        action_for("fallocate", fd_path(fd)), [&] { return next(fd, mode, offset, length); }, -1,
        ENOSPC);
}

// Passed through, but for unnamed files where the setting refuses them.
int open(const char* path, int flags, ...) {
    using Fn = int (*)(const char*, int, ...);
    static const auto next = real<Fn>("open");
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if (unnamed && *setting("TALVOREN_FAULT_NO_TMPFILE") != '\0') {
        errno = EOPNOTSUPP;
        return -1;
    }
    if ((flags & O_CREAT) == 0 && !unnamed) {
        return next(path, flags);
    }
    va_list more;
    va_start(more, flags);
    const mode_t mode = va_arg(more, mode_t);
    va_end(more);
    return next(path, flags, mode);
}

int flock(int fd, int operation) {
    using Fn = int (*)(int, int);
    static const auto next = real<Fn>("flock");
    const bool fail = std::strcmp(setting("TALVOREN_FAULT_OP"), "flock") == 0 &&
                      std::strcmp(setting("TALVOREN_FAULT_ACTION"), "fail") == 0;
    if (fail) {
        errno = ENOLCK;
        return -1;
    }
    return next(fd, operation);
}

// Reads well up to TALVOREN_FAULT_BYTES bytes of the stream; after that its file is swapped
// for a folder, so every read of it really fails and the stream's error is set.
size_t fread(void* data, size_t size, size_t count, FILE* stream) {
    using Fn = size_t (*)(void*, size_t, size_t, FILE*);
    static const auto next = real<Fn>("fread");
    const int fd = fileno(stream);
    if (std::strcmp(setting("TALVOREN_FAULT_OP"), "fread") != 0 || !counted(fd_path(fd)) ||
        size == 0) {
        return next(data, size, count, stream);
    }
    static size_t passed = 0;
    if (passed == 0) {
        setvbuf(stream, nullptr, _IONBF, 0);  // every read goes to the file
    }
    const size_t limit = static_cast<size_t>(std::atol(setting("TALVOREN_FAULT_BYTES")));
    const size_t wanted = size * count;
    const size_t allowed = limit - passed;
    if (wanted <= allowed) {
        const size_t got = next(data, size, count, stream);
        passed += got * size;
        return got;
    }
    const size_t got = next(data, 1, allowed, stream);
    passed += got;
    const int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    dup2(folder, fd);
    close(folder);
    const size_t more = next(static_cast<char*>(data) + got, 1, wanted - got, stream);
    return (got + more) / size;
}

}  // extern "C"
