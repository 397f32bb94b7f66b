// Drive letters, directories and the small command interpreter the installer runs its
// command lines through. A drive letter names a folder; nothing outside those folders is
// ever read, written, started or deleted.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DosDrives {
  public:
    static constexpr int kDriveCount = 26;
    using Roots = std::array<std::filesystem::path, kDriveCount>;

    // A: and B: are the folder holding the running program, C: the home folder ($HOME),
    // D: to Z: only where TALVOREN_DRIVE_D ... TALVOREN_DRIVE_Z name a folder.
    static Roots roots_from_environment();
    // An empty root is an unmapped drive. The first available drive is the current one.
    explicit DosDrives(Roots roots);

    // Drive numbers: A = 0, B = 1, ... An unavailable drive leaves the current one as it is.
    // Returns the number of drives.
    int setdisk(int drive);
    // The current drive, or -1 when its folder has gone.
    int getdisk() const;
    // DOS paths on the current drive ("\\TALVOREN", "SUB", "C:\\X"); 0 on success, -1 on
    // failure.
    int chdir(std::string_view path);
    int mkdir(std::string_view path);
    // "COPY src dst", "DEL name" or the main program's name; 0 on success.
    int system(std::string_view command);
    // Where the current directory holds a regular file of this name, no later COPY replaces
    // it. 0 when there is one.
    int keep_existing(std::string_view name);
    // The bytes of a regular file named by a DOS path ("A:CTY.DAT", "cty.dat"), read without
    // waiting on whatever lies there; nothing when there is none, it cannot be read or it
    // holds more than max_bytes.
    std::optional<std::string> read_file(std::string_view path, std::size_t max_bytes);

  private:
    struct Folder {
        std::filesystem::path path;      // canonical
        std::vector<std::string> names;  // the components as they are spelt on the disk
    };
    struct Location {
        int drive = -1;
        std::vector<std::string> directory;
        std::string name;  // last component, as written
    };

    bool available(int drive) const;
    std::optional<Folder> folder(int drive, const std::vector<std::string>& directory) const;
    std::optional<Location> parse(std::string_view path, bool last_is_name) const;
    int copy(std::string_view source, std::string_view target);
    int del(std::string_view name);
    int run(std::string_view program);

    Roots roots_;
    std::array<std::vector<std::string>, kDriveCount> directories_;
    std::vector<std::filesystem::path> kept_;
    int current_ = -1;
};

// The drives the installer's calls use: from the environment unless a test put others in
// place (nullptr puts those of the environment back).
void use_dos_drives(DosDrives* drives);

namespace dos {

int setdisk(int drive);
int getdisk();
int chdir(const char* path);
int mkdir(const char* path);
int system(const char* command);
int keep_existing(const char* name);
std::optional<std::string> read_file(const char* path, std::size_t max_bytes);

}  // namespace dos
}  // namespace platform
