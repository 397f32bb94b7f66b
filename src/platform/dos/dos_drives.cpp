#include "platform/dos/dos_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/host/file_rewrite.h"
#include "platform/host/words.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return upper(c); });
    return result;
}

bool same_name(std::string_view a, std::string_view b) {
    return upper(a) == upper(b);
}

bool ends_with_exe(std::string_view name) {
    return name.size() > 4 && same_name(name.substr(name.size() - 4), ".EXE");
}

// DOS wildcards, without regard to case; "*.*" also takes names without a dot.
bool matches(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") {
        return true;
    }
    if (pattern.empty()) {
        return name.empty();
    }
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (matches(pattern.substr(1), name.substr(skip))) {
                return true;
            }
        }
        return false;
    }
    return !name.empty() &&
           (pattern.front() == '?' || upper(pattern.front()) == upper(name.front())) &&
           matches(pattern.substr(1), name.substr(1));
}

bool is_wildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

std::vector<std::string> entries(const fs::path& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The entry a DOS name stands for: the same spelling, else any spelling; "NAME.EXE" is the
// program "name" where no file carries the extension.
std::optional<std::string> find_entry(const fs::path& directory, std::string_view name) {
    const std::vector<std::string> names = entries(directory);
    if (std::find(names.begin(), names.end(), name) != names.end()) {
        return std::string(name);
    }
    for (const std::string& entry : names) {
        if (same_name(entry, name)) {
            return entry;
        }
    }
    if (ends_with_exe(name)) {
        return find_entry(directory, name.substr(0, name.size() - 4));
    }
    return std::nullopt;
}

bool inside(const fs::path& root, const fs::path& path) {
    const auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failed final write is seen.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// The target appears whole or not at all: the bytes go to a temporary file beside it, which
// then takes the target's name.
bool copy_whole(const fs::path& source, const fs::path& target) {
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0) {
        return false;
    }
    std::string temporary = (target.parent_path() / ".talvoren-copy-XXXXXX").string();
    Descriptor out(::mkstemp(temporary.data()));
    if (out.get() < 0) {
        return false;
    }
    std::array<char, 65536> buffer{};
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!write_all(out.get(), buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fchmod(out.get(), info.st_mode & 07777) == 0;
    ok = ok && ::fsync(out.get()) == 0;
    ok = out.close() && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (ok) {
        sync_folder_of(target.string());
    } else {
        ::unlink(temporary.c_str());
    }
    return ok;
}

constexpr std::array<std::string_view, 2> kDeletable = {"HOMEQTH.DAT", "INSTALL.EXE"};
constexpr std::array<std::string_view, 2> kProgram = {"TALVOREN", "TALVOREN.EXE"};

DosDrives* g_drives = nullptr;

DosDrives& drives() {
    static DosDrives standard(DosDrives::roots_from_environment());
    return g_drives != nullptr ? *g_drives : standard;
}

}  // namespace

DosDrives::Roots DosDrives::roots_from_environment() {
    Roots roots;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        roots[0] = roots[1] = program.parent_path();
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        roots[2] = home;
    }
    for (int drive = 3; drive < kDriveCount; ++drive) {
        std::array<char, 32> name{};
        std::snprintf(name.data(), name.size(), "TALVOREN_DRIVE_%c", 'A' + drive);
        if (const char* folder = std::getenv(name.data()); folder != nullptr && *folder != '\0') {
            roots[static_cast<std::size_t>(drive)] = folder;
        }
    }
    return roots;
}

DosDrives::DosDrives(Roots roots) : roots_(std::move(roots)) {
    for (int drive = 0; drive < kDriveCount && current_ < 0; ++drive) {
        if (available(drive)) {
            current_ = drive;
        }
    }
}

bool DosDrives::available(int drive) const {
    if (drive < 0 || drive >= kDriveCount) {
        return false;
    }
    const fs::path& root = roots_[static_cast<std::size_t>(drive)];
    std::error_code error;
    return !root.empty() && fs::is_directory(root, error);
}

int DosDrives::setdisk(int drive) {
    if (available(drive)) {
        current_ = drive;
    }
    return kDriveCount;
}

int DosDrives::getdisk() const {
    return available(current_) ? current_ : -1;
}

std::optional<DosDrives::Folder> DosDrives::folder(
    int drive, const std::vector<std::string>& directory) const {
    if (!available(drive)) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path root = fs::canonical(roots_[static_cast<std::size_t>(drive)], error);
    if (error) {
        return std::nullopt;
    }
    Folder result{root, {}};
    for (const std::string& component : directory) {
        const auto entry = find_entry(result.path, component);
        if (!entry || !fs::is_directory(result.path / *entry, error)) {
            return std::nullopt;
        }
        result.path = fs::canonical(result.path / *entry, error);
        // A folder that leads out of the drive (a link elsewhere) is not on the drive.
        if (error || !inside(root, result.path)) {
            return std::nullopt;
        }
        result.names.push_back(*entry);
    }
    return result;
}

std::optional<DosDrives::Location> DosDrives::parse(std::string_view path,
                                                    bool last_is_name) const {
    Location location;
    location.drive = current_;
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = upper(path[0]);
        if (letter < 'A' || letter > 'Z') {
            return std::nullopt;
        }
        location.drive = letter - 'A';
        path.remove_prefix(2);
    }
    if (!available(location.drive)) {
        return std::nullopt;
    }
    const bool absolute = !path.empty() && (path.front() == '\\' || path.front() == '/');
    if (!absolute) {
        location.directory = directories_[static_cast<std::size_t>(location.drive)];
    }
    std::string_view name;
    if (last_is_name) {
        const std::size_t separator = path.find_last_of("\\/");
        name = separator == std::string_view::npos ? path : path.substr(separator + 1);
        path = separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
    }
    const auto valid = [](std::string_view component) {
        return component != ".." &&
               component.find_first_of(std::string_view(":\0", 2)) == std::string_view::npos;
    };
    if (!valid(name)) {
        return std::nullopt;
    }
    location.name = name == "." ? std::string() : std::string(name);
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t stop = std::min(path.find_first_of("\\/", at), path.size());
        const std::string_view component = path.substr(at, stop - at);
        at = stop + 1;
        if (!valid(component)) {
            return std::nullopt;
        }
        if (!component.empty() && component != ".") {
            location.directory.emplace_back(component);
        }
    }
    return location;
}

int DosDrives::chdir(std::string_view path) {
    if (path.empty()) {
        return -1;
    }
    const auto location = parse(path, false);
    if (!location) {
        return -1;
    }
    const auto found = folder(location->drive, location->directory);
    if (!found) {
        return -1;
    }
    directories_[static_cast<std::size_t>(location->drive)] = found->names;
    return 0;
}

int DosDrives::mkdir(std::string_view path) {
    const auto location = parse(path, true);
    if (!location || location->name.empty() || is_wildcard(location->name)) {
        return -1;
    }
    const auto parent = folder(location->drive, location->directory);
    if (!parent || find_entry(parent->path, location->name)) {
        return -1;
    }
    return ::mkdir((parent->path / location->name).c_str(), 0777) == 0 ? 0 : -1;
}

int DosDrives::system(std::string_view command) {
    const std::vector<std::string_view> parts = split_words(command);
    if (parts.empty()) {
        return 1;
    }
    const std::string verb = upper(parts[0]);
    if (verb == "COPY" && parts.size() == 3) {
        return copy(parts[1], parts[2]);
    }
    if (verb == "DEL" && parts.size() == 2) {
        return del(parts[1]);
    }
    if (parts.size() == 1) {
        return run(parts[0]);
    }
    return 1;
}

int DosDrives::copy(std::string_view source, std::string_view target) {
    const auto from = parse(source, true);
    const auto to = parse(target, true);
    if (!from || !to) {
        return 1;
    }
    const auto from_folder = folder(from->drive, from->directory);
    const auto to_folder = folder(to->drive, to->directory);
    if (!from_folder || !to_folder) {
        return 1;
    }
    const fs::path& source_root = from_folder->path;
    const bool many = from->name.empty() || is_wildcard(from->name);
    const std::string pattern = from->name.empty() ? "*.*" : from->name;
    // A target of "*.*" or no name keeps the source's names.
    const bool keep_names = to->name.empty() || to->name == "*.*" || to->name == "*";
    if (!keep_names && is_wildcard(to->name)) {
        return 1;
    }

    std::error_code error;
    const fs::path drive_root = fs::canonical(roots_[static_cast<std::size_t>(from->drive)], error);
    std::vector<fs::path> files;
    if (many) {
        for (const std::string& entry : entries(source_root)) {
            const fs::path path = fs::canonical(source_root / entry, error);
            if (!error && matches(pattern, entry) && fs::is_regular_file(path, error) &&
                inside(drive_root, path)) {
                files.push_back(source_root / entry);
            }
        }
    } else if (const auto entry = find_entry(source_root, from->name)) {
        const fs::path path = fs::canonical(source_root / *entry, error);
        if (!error && fs::is_regular_file(path, error) && inside(drive_root, path)) {
            files.push_back(source_root / *entry);
        }
    }
    if (files.empty() || (!keep_names && files.size() > 1)) {
        return 1;
    }

    for (const fs::path& file : files) {
        const std::string wanted = keep_names ? file.filename().string() : to->name;
        const fs::path destination =
            to_folder->path / find_entry(to_folder->path, wanted).value_or(wanted);
        if (std::find(kept_.begin(), kept_.end(), destination) != kept_.end()) {
            continue;
        }
        if (fs::equivalent(file, destination, error) ||
            fs::is_directory(fs::symlink_status(destination, error)) ||
            !copy_whole(file, destination)) {
            return 1;
        }
    }
    return 0;
}

int DosDrives::keep_existing(std::string_view name) {
    const auto here = folder(current_, directories_[static_cast<std::size_t>(current_)]);
    const auto entry = here ? find_entry(here->path, name) : std::nullopt;
    std::error_code error;
    if (!entry || !fs::is_regular_file(here->path / *entry, error)) {
        return 1;
    }
    kept_.push_back(here->path / *entry);
    return 0;
}

std::optional<std::string> DosDrives::read_file(std::string_view path, std::size_t max_bytes) {
    const auto location = parse(path, true);
    const auto found = location ? folder(location->drive, location->directory) : std::nullopt;
    const auto entry = found ? find_entry(found->path, location->name) : std::nullopt;
    if (!entry || is_wildcard(location->name)) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path file = fs::canonical(found->path / *entry, error);
    const fs::path root = fs::canonical(roots_[static_cast<std::size_t>(location->drive)], error);
    if (error || !inside(root, file)) {
        return std::nullopt;
    }
    Descriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > max_bytes) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
        if (text.size() > max_bytes) {
            return std::nullopt;
        }
    }
}

int DosDrives::del(std::string_view name) {
    if (name.find_first_of(":\\/") != std::string_view::npos ||
        std::find(kDeletable.begin(), kDeletable.end(), upper(name)) == kDeletable.end()) {
        return 1;
    }
    const auto here = folder(current_, directories_[static_cast<std::size_t>(current_)]);
    if (!here) {
        return 1;
    }
    const auto entry = find_entry(here->path, name);
    std::error_code error;
    if (!entry || !fs::is_regular_file(fs::symlink_status(here->path / *entry, error))) {
        return 1;
    }
    return ::unlink((here->path / *entry).c_str()) == 0 ? 0 : 1;
}

int DosDrives::run(std::string_view program) {
    if (std::find(kProgram.begin(), kProgram.end(), upper(program)) == kProgram.end()) {
        return 1;
    }
    const auto here = folder(current_, directories_[static_cast<std::size_t>(current_)]);
    if (!here) {
        return 1;
    }
    const auto entry = find_entry(here->path, program);
    std::error_code error;
    const fs::path root = fs::canonical(roots_[static_cast<std::size_t>(current_)], error);
    const fs::path path = entry ? fs::canonical(here->path / *entry, error) : fs::path();
    if (!entry || error || !inside(root, path) || !fs::is_regular_file(path, error)) {
        return 1;
    }

    std::fflush(nullptr);
    // The program owns the terminal while it runs; its Ctrl-C is not the installer's.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old_int {};
    struct sigaction old_quit {};
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    const pid_t child = ::fork();
    if (child == 0) {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        if (::chdir(here->path.c_str()) == 0) {
            ::execl(path.c_str(), "talvoren", static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    int status = 0;
    pid_t waited = -1;
    if (child > 0) {
        do {
            waited = ::waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (waited != child || !WIFEXITED(status)) {
        return 1;
    }
    return WEXITSTATUS(status);
}

void use_dos_drives(DosDrives* drives) {
    g_drives = drives;
}

namespace dos {

int setdisk(int drive) {
    return drives().setdisk(drive);
}
int getdisk() {
    return drives().getdisk();
}
int chdir(const char* path) {
    return drives().chdir(path);
}
int mkdir(const char* path) {
    return drives().mkdir(path);
}
int system(const char* command) {
    return drives().system(command);
}
int keep_existing(const char* name) {
    return drives().keep_existing(name);
}
std::optional<std::string> read_file(const char* path, std::size_t max_bytes) {
    return drives().read_file(path, max_bytes);
}

}  // namespace dos
}  // namespace platform
