// What a rewrite of each user's file keeps: its mode and owner, a link and its target, other
// hard links, a device, a file that refuses writing, and nothing planted beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/location_file.h"
#include "map/map_screen.h"
#include "platform/graphics.h"
#include "platform/model/graphics_surface.h"
#include "platform/screen.h"
#include "support/scripted_display.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "ui/checkqth.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* kOld = "the previous content";

std::string location_bytes() {
    return std::string(reinterpret_cast<const char*>(destination.data()), 3 * sizeof(locations));
}
void rewrite_locations() {
    records = 3;
    write_locations("\"Sort\" Can't open location.dat");
}

// The form's record, typed into an empty home station.
std::string home_bytes() {
    locations r{};
    std::strcpy(r.callsign.data(), "W7ABC");
    std::strcpy(r.city.data(), "Seattle");
    std::strcpy(r.state.data(), "WA");
    std::strcpy(r.country.data(), "USA");
    r.latitude = 47.6;
    r.longitude = 122.33;
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}
void rewrite_home() {
    qth = locations{};
    testing_support::use_keys(
        "w7abc<ENTER>Seattle<ENTER><ENTER>wa<ENTER>47.6<ENTER>122.33<ENTER>y");
    mk_window();
    checkqth(1);
}

void draw_pattern() {
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            platform::graphics_screen().put_pixel(px, py, (px / 3 + py) % 16);
        }
    }
}
std::string map_bytes() {
    draw_pattern();
    std::string bytes;
    for (int strip = 0; strip < 8; ++strip) {
        std::string block(platform::imagesize(0, 0, 639, 59), '\0');
        platform::getimage(0, 59 * strip, 639, 59 * (strip + 1), block.data());
        bytes += block;
    }
    return bytes;
}
void rewrite_map() {
    testing_support::use_keys("");
    draw_pattern();
    save_map();
}

struct Writer {
    const char* name;
    const char* file;
    void (*rewrite)();
    std::string (*content)();  // what the file holds after the rewrite
    const char* open_failure;
    const char* write_failure;  // when written in place
};

const Writer kWriters[] = {
    {"location_dat", "location.dat", rewrite_locations, location_bytes,
     "\"Sort\" Can't open location.dat", "Error while writing location.dat."},
    {"homeqth_dat", "HOMEQTH.DAT", rewrite_home, home_bytes,
     "Cannot create new file for QTH information.", "Error while writing qth data."},
    {"map_grf", "map.grf", rewrite_map, map_bytes, "\"Save_map\" Can't open map.grf file",
     "\"Save_map\" Error saving map graphics."},
};

// quit prints its message on standard output, while a death test looks at standard error.
void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

bool no_temporaries(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            ADD_FAILURE() << "left behind: " << entry.path();
            return false;
        }
    }
    return true;
}

fs::perms mode_of(const fs::path& path) {
    return fs::symlink_status(path).permissions();
}

class FileSafety : public ::testing::TestWithParam<Writer> {
  protected:
    void SetUp() override {
        testing_support::use_keys("");
        for (int slot = 0; slot < 3; ++slot) {
            locations& r = destination[slot];
            r = locations{};
            std::snprintf(r.callsign.data(), r.callsign.size(), "K%d", slot);
            r.latitude = 40.0 + slot;
        }
        // The home station's rewrite renders the map around it.
        fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat", "worldmap.dat");
    }

    const Writer& w() const { return GetParam(); }

    TempDir dir_;
};

TEST_P(FileSafety, KeepsTheModeOfTheFileItReplaces) {
    std::vector<fs::perms> modes = {fs::perms(0600), fs::perms(0640), fs::perms(0604)};
    if (geteuid() == 0) {
        // Root may open a read-only file for writing, so it is rewritten, and stays read-only.
        modes.push_back(fs::perms(0444));
    }
    for (const fs::perms mode : modes) {
        fs::remove(w().file);
        write_file(w().file, kOld);
        fs::permissions(w().file, mode);
        w().rewrite();
        EXPECT_EQ(read_file(w().file), w().content());
        EXPECT_EQ(mode_of(w().file), mode) << std::oct << static_cast<int>(mode);
        EXPECT_TRUE(no_temporaries("."));
    }
}

TEST_P(FileSafety, KeepsTheOwnerWhereTheProcessMaySetIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    write_file(w().file, kOld);
    ASSERT_EQ(chown(w().file, testing_support::kNobody, testing_support::kNobody), 0);
    w().rewrite();
    struct stat info {};
    ASSERT_EQ(stat(w().file, &info), 0);
    EXPECT_EQ(info.st_uid, testing_support::kNobody);
    EXPECT_EQ(info.st_gid, testing_support::kNobody);
    EXPECT_EQ(read_file(w().file), w().content());
}

TEST_P(FileSafety, ALinkStaysALinkAndItsTargetElsewhereIsReplaced) {
    fs::create_directory("elsewhere");
    const fs::path real = fs::path("elsewhere") / "real";
    write_file(real, kOld);
    fs::permissions(real, fs::perms(0600));
    fs::create_symlink(fs::path("elsewhere") / "real", w().file);
    w().rewrite();
    ASSERT_TRUE(fs::is_symlink(w().file));
    EXPECT_EQ(fs::read_symlink(w().file), real);
    EXPECT_EQ(read_file(real), w().content());
    EXPECT_EQ(mode_of(real), fs::perms(0600));
    EXPECT_TRUE(no_temporaries("."));
    EXPECT_TRUE(no_temporaries("elsewhere"));
}

TEST_P(FileSafety, AFileWithSeveralHardLinksIsReplacedUnderThisNameOnly) {
    // The other names keep the previous content, like a copy made before the change.
    write_file(w().file, kOld);
    fs::create_hard_link(w().file, "other-name");
    w().rewrite();
    EXPECT_EQ(read_file(w().file), w().content());
    EXPECT_EQ(read_file("other-name"), kOld);
    EXPECT_EQ(fs::hard_link_count(w().file), 1u);
}

TEST_P(FileSafety, LinksPlantedAtTheOldFixedNamesAreNotFollowed) {
    write_file("precious", "someone else's file");
    for (const char* planted : {"location.dat.tmp", "HOMEQTH.DAT.tmp", "map.grf.tmp"}) {
        fs::create_symlink("precious", planted);
    }
    write_file(w().file, kOld);
    w().rewrite();
    EXPECT_EQ(read_file(w().file), w().content());
    EXPECT_EQ(read_file("precious"), "someone else's file");
    EXPECT_TRUE(fs::is_symlink("location.dat.tmp"));
}

TEST_P(FileSafety, ALinkToADeviceIsWrittenInPlace) {
    fs::create_symlink("/dev/null", w().file);
    w().rewrite();
    EXPECT_EQ(fs::read_symlink(w().file), "/dev/null");
    EXPECT_TRUE(no_temporaries("."));
}

using FileSafetyDeathTest = FileSafety;

TEST_P(FileSafetyDeathTest, AWriteInPlaceThatFailsEndsTheProgramWithTheWriteFailure) {
    fs::create_symlink("/dev/full", w().file);
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            w().rewrite();
        },
        ::testing::ExitedWithCode(0), ::testing::Eq(std::string(w().write_failure) + "\n"));
    EXPECT_EQ(fs::read_symlink(w().file), "/dev/full");
    EXPECT_TRUE(no_temporaries("."));
}

TEST_P(FileSafetyDeathTest, AFileThatRefusesWritingIsKeptWithTheOpenFailure) {
    // Read-only, in a folder where anyone may make files: not replaced all the same.
    write_file(w().file, kOld);
    fs::permissions(w().file, fs::perms(0444));
    testing_support::open_folder_to_everyone();
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            testing_support::drop_privileges();
            w().rewrite();
        },
        ::testing::ExitedWithCode(0), ::testing::Eq(std::string(w().open_failure) + "\n"));
    EXPECT_EQ(read_file(w().file), kOld);
    EXPECT_TRUE(no_temporaries("."));
}

TEST_P(FileSafetyDeathTest, AWritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace) {
    // The home station's rewrite also saves the map, which is then written in place too.
    for (const char* name : {w().file, "map.grf"}) {
        write_file(name, kOld);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(name, testing_support::kNobody, testing_support::kNobody), 0);
        }
    }
    struct stat before {};
    ASSERT_EQ(stat(w().file, &before), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            testing_support::drop_privileges();
            w().rewrite();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Eq(""));
    ASSERT_EQ(chmod(".", 0755), 0);
    EXPECT_EQ(read_file(w().file), w().content());
    struct stat after {};
    ASSERT_EQ(stat(w().file, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in place";
}

INSTANTIATE_TEST_SUITE_P(Files, FileSafety, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Files, FileSafetyDeathTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
