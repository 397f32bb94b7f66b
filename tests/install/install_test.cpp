#include "install/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos/dos_drives.h"
#include "platform/dos/plain_console.h"

namespace fs = std::filesystem;
using platform::DosDrives;
using platform::PlainConsole;

namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void write_script(const fs::path& path, const std::string& body) {
    write_text(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

// Temporary folders for the drives: a distribution on A: and B:, a home on C:.
class DriveFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "talvoren-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        dist_ = base_ / "dist";
        home_ = base_ / "home";
        fs::create_directories(dist_);
        fs::create_directories(home_);
        // The program leaves a mark in the folder it was started in.
        write_script(dist_ / "talvoren", "pwd > started.txt");
        write_text(dist_ / "install", "installer");
        write_text(dist_ / "location.dat", "new database");
        write_text(dist_ / "worldmap.dat", "outline");
        roots_[0] = roots_[1] = dist_;
        roots_[2] = home_;
    }
    void TearDown() override {
        platform::use_plain_console(nullptr);
        platform::use_dos_drives(nullptr);
        fs::remove_all(base_);
    }

    fs::path target() const { return home_ / "TALVOREN"; }

    fs::path base_, dist_, home_;
    DosDrives::Roots roots_;
};

class InstallTest : public DriveFolders {
  protected:
    // The installer's whole output for these keys.
    std::string run(const std::string& keys) {
        std::array<int, 2> pipe_ends{};
        EXPECT_EQ(pipe(pipe_ends.data()), 0);
        EXPECT_EQ(write(pipe_ends[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        close(pipe_ends[1]);
        char* buffer = nullptr;
        std::size_t size = 0;
        std::FILE* output = open_memstream(&buffer, &size);
        std::string text;
        {
            PlainConsole console(pipe_ends[0], output);
            DosDrives drives(roots_);
            platform::use_plain_console(&console);
            platform::use_dos_drives(&drives);
            EXPECT_EQ(install_main(), 0);
            platform::use_plain_console(nullptr);
            platform::use_dos_drives(nullptr);
        }
        std::fclose(output);
        text.assign(buffer, size);
        std::free(buffer);
        close(pipe_ends[0]);
        return text;
    }

    void make_old_installation() {
        fs::create_directory(target());
        write_text(target() / "location.dat", "my own records");
        write_text(target() / "HOMEQTH.DAT", "home");
        write_text(target() / "map.grf", "cached map");
    }
};

// The prompts and the question, with the keys' echoes after the default letters.
std::string dialogue(const std::string& source_echo, const std::string& destination_echo,
                     char source, char destination) {
    std::string text = "\nEnter source drive: A\b" + source_echo +
                       "\nEnter destination drive: C\b" + destination_echo +
                       "\nInstall Talvoren from \" ";
    text += source;
    text += ": to ";
    text += destination;
    text += ":\\TALVOREN ? (Y,N)\"";
    return text;
}

const std::string kDefaults = dialogue("", "", 'A', 'C');
const std::string kInstalled =
    "\nQ3VEX's Talvoren Program is installed.\nTo execute enter \"TALVOREN\".";

TEST_F(InstallTest, FirstInstallationCopiesTheDistributionAndStartsTheProgram) {
    EXPECT_EQ(run("\r\ry"), kDefaults + "\r\n" + kInstalled);

    EXPECT_EQ(read_text(target() / "location.dat"), "new database");
    EXPECT_EQ(read_text(target() / "worldmap.dat"), "outline");
    EXPECT_EQ(read_text(target() / "talvoren"), read_text(dist_ / "talvoren"));
    EXPECT_FALSE(fs::exists(target() / "install"));
    // Started in the new folder, so it was still executable after the copy.
    EXPECT_EQ(fs::path(read_text(target() / "started.txt")).filename().string(), "TALVOREN\n");
    EXPECT_TRUE(fs::exists(dist_ / "install"));
}

TEST_F(InstallTest, UpdateKeepsTheUserDatabaseAsLocationSav) {
    make_old_installation();

    EXPECT_EQ(run("\r\rY"), kDefaults + "\r\n" +
                                "\nSaved your old location.dat as \"LOCATION.SAV\"\n" + kInstalled);

    EXPECT_EQ(read_text(target() / "location.sav"), "my own records");
    EXPECT_EQ(read_text(target() / "location.dat"), "new database");
    EXPECT_FALSE(fs::exists(target() / "HOMEQTH.DAT"));
    EXPECT_FALSE(fs::exists(target() / "install"));
    EXPECT_EQ(read_text(target() / "map.grf"), "cached map");
    EXPECT_TRUE(fs::exists(target() / "started.txt"));
}

TEST_F(InstallTest, UpdateWithoutHomeStationOnlyWarns) {
    make_old_installation();
    fs::remove(target() / "HOMEQTH.DAT");

    EXPECT_EQ(run("\r\ry"), kDefaults + "\r\n" +
                                "\nSaved your old location.dat as \"LOCATION.SAV\"\n" +
                                "\nNot able to delete HOMEQTH.DAT\nBe sure and run setup "
                                "bypressing <F4> from program menu." +
                                kInstalled);
}

// On an update the user's cty.dat stays only where it is of a later release than the
// distribution's; the copy tells nothing either way.
TEST_F(InstallTest, UpdateKeepsOnlyANewerCountryFile) {
    const auto release = [](const char* yyyymmdd) {
        return std::string("Canada: 05: 09: NA: 44.35: 78.75: 5.0: VE:\n    VE,=VER") + yyyymmdd +
               ";\n";
    };
    const std::string shipped = release("20230502");
    const struct {
        const char* what;
        std::string theirs;
        std::string distribution;
        bool kept;
    } cases[] = {
        {"newer", release("20240115"), shipped, true},
        {"a future date", release("20991231"), shipped, true},
        {"the same release", release("20230502"), shipped, false},
        {"older", release("20220101"), shipped, false},
        {"without a version", "Canada: 05: 09: NA: 44.35: 78.75: 5.0: VE:\n    VE,=VERSION;\n",
         shipped, false},
        {"a malformed date", release("20241301"), shipped, false},
        {"against a distribution's without a version", release("20220101"), "no version", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target());
        make_old_installation();
        write_text(dist_ / "cty.dat", c.distribution);
        write_text(target() / "CTY.DAT", c.theirs);
        EXPECT_EQ(run("\r\ry"), kDefaults + "\r\n" +
                                    "\nSaved your old location.dat as \"LOCATION.SAV\"\n" +
                                    kInstalled);
        EXPECT_EQ(read_text(target() / "CTY.DAT"), c.kept ? c.theirs : c.distribution);
        // The rest of the distribution came all the same.
        EXPECT_EQ(read_text(target() / "location.dat"), "new database");
        EXPECT_TRUE(fs::exists(target() / "started.txt"));
    }
}

TEST_F(InstallTest, FirstInstallationCopiesTheCountryFile) {
    write_text(dist_ / "cty.dat", "=VER20230502;");
    EXPECT_EQ(run("\r\ry"), kDefaults + "\r\n" + kInstalled);
    EXPECT_EQ(read_text(target() / "cty.dat"), "=VER20230502;");
}

TEST_F(InstallTest, DriveKeysPickLettersAndKeepDefaults) {
    struct Case {
        std::string keys;
        std::string source_echo, destination_echo;
        char source, destination;
    };
    const Case cases[] = {
        {"\r\r", "", "", 'A', 'C'},
        {"7.", "7", ".", 'A', 'C'},
        {"bd", "b", "d", 'B', 'D'},
        {"B ", "B", " ", 'B', 'C'},
        {"\x1b"
         "e",
         "", "e", 'A', 'E'},
        {"\t\x1b", "", "", 'A', 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(run(c.keys + "n"),
                  dialogue(c.source_echo, c.destination_echo, c.source, c.destination));
    }
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(InstallTest, DecliningChangesNothing) {
    for (const std::string answer : {"\x1b", "N", "n", "xq1\rn", ""}) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(run("\r\r" + answer), kDefaults);
        EXPECT_FALSE(fs::exists(target()));
    }
}

TEST_F(InstallTest, OtherKeysAtTheQuestionAreIgnored) {
    EXPECT_EQ(run("\r\rxq1\ry"), kDefaults + "\r\n" + kInstalled);
}

TEST_F(InstallTest, UnavailableDrivesAreReported) {
    roots_[3] = base_ / "no such folder";
    roots_[4] = base_ / "other";
    fs::create_directory(roots_[4]);
    struct Case {
        std::string keys;
        std::string message;
    };
    const Case cases[] = {
        {"q\ry", dialogue("q", "", 'Q', 'C') + "\r\n\nSource drive Q: not available."},
        {"d\ry", dialogue("d", "", 'D', 'C') + "\r\n\nSource drive D: not available."},
        {"\rgy", dialogue("", "g", 'A', 'G') + "\r\n\nDestination drive G: not available."},
        {"edy", dialogue("e", "d", 'E', 'D') + "\r\n\nDestination drive D: not available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(run(c.keys), c.message);
    }
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(InstallTest, AFileInTheWayOfTheFolderIsReported) {
    write_text(target(), "not a folder");
    EXPECT_EQ(run("\r\ry"), kDefaults + "\r\n\rCannot make directory \"C:\\TALVOREN.");
    EXPECT_EQ(read_text(target()), "not a folder");
}

TEST_F(InstallTest, EmptySourceFailsTheCopy) {
    roots_[3] = base_ / "empty";
    fs::create_directory(roots_[3]);
    EXPECT_EQ(run("d\ry"),
              dialogue("d", "", 'D', 'C') + "\r\n\nNot able to copy files from D to C.");
    EXPECT_TRUE(fs::is_directory(target()));
    EXPECT_TRUE(fs::is_empty(target()));
}

TEST_F(InstallTest, UpdateWhoseBackupFailsKeepsTheUserDatabase) {
    make_old_installation();
    fs::create_directory(target() / "location.sav");  // no file can be saved there

    EXPECT_EQ(run("\r\ry"),
              kDefaults + "\r\n\nNot able to save your old location.dat." + kInstalled);
    EXPECT_EQ(read_text(target() / "location.dat"), "my own records");
    // The rest of the installation went on.
    EXPECT_EQ(read_text(target() / "worldmap.dat"), "outline");
    EXPECT_FALSE(fs::exists(target() / "HOMEQTH.DAT"));
    EXPECT_TRUE(fs::exists(target() / "started.txt"));
}

TEST_F(InstallTest, UpdateWithoutADatabaseToSaveGetsTheDistributionsCopy) {
    make_old_installation();
    fs::remove(target() / "location.dat");

    EXPECT_EQ(run("\r\ry"),
              kDefaults + "\r\n\nNot able to save your old location.dat." + kInstalled);
    EXPECT_EQ(read_text(target() / "location.dat"), "new database");
}

TEST_F(InstallTest, UpdateWhoseDatabaseCannotBeReplacedStops) {
    make_old_installation();
    fs::remove(target() / "location.dat");
    fs::create_directory(target() / "location.dat");

    EXPECT_EQ(run("\r\ry"), kDefaults + "\r\n\nNot able to save your old location.dat." +
                                "\nNot able to copy files from A to C.");
    // Nothing after the failed copy ran.
    EXPECT_TRUE(fs::exists(target() / "HOMEQTH.DAT"));
    EXPECT_FALSE(fs::exists(target() / "started.txt"));
}

TEST_F(InstallTest, MissingInstallerFailsTheCleanUp) {
    fs::remove(dist_ / "install");
    EXPECT_EQ(run("\r\ry"), kDefaults + "\r\n\nNot able to clean up after installation.");
    EXPECT_FALSE(fs::exists(target() / "started.txt"));
}

TEST_F(InstallTest, ProgramThatFailsIsReported) {
    write_script(dist_ / "talvoren", "exit 3");
    EXPECT_EQ(run("\r\ry"), kDefaults + "\r\n\nCannot start talvoren.exe.");
}

// The drives and the command interpreter on their own.
class DosDrivesTest : public DriveFolders {
  protected:
    void SetUp() override {
        DriveFolders::SetUp();
        fs::create_directory(target());
    }
};

TEST_F(DosDrivesTest, RootsComeFromTheProgramHomeAndTheDriveVariables) {
    const std::string old_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", home_.c_str(), 1);
    setenv("TALVOREN_DRIVE_D", dist_.c_str(), 1);
    unsetenv("TALVOREN_DRIVE_E");
    const DosDrives::Roots roots = DosDrives::roots_from_environment();
    setenv("HOME", old_home.c_str(), 1);
    unsetenv("TALVOREN_DRIVE_D");

    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(roots[0], program.parent_path());
    EXPECT_EQ(roots[1], program.parent_path());
    EXPECT_EQ(roots[2], home_);
    EXPECT_EQ(roots[3], dist_);
    EXPECT_TRUE(roots[4].empty());
}

TEST_F(DosDrivesTest, EachDriveKeepsItsOwnDirectory) {
    DosDrives drives(roots_);
    EXPECT_EQ(drives.getdisk(), 0);
    drives.setdisk(2);
    ASSERT_EQ(drives.chdir("\\talvoren"), 0);
    drives.setdisk(0);
    EXPECT_EQ(drives.getdisk(), 0);
    // A: is still at its root, C: still in TALVOREN.
    EXPECT_EQ(drives.system("COPY A:worldmap.dat C:"), 0);
    EXPECT_EQ(read_text(target() / "worldmap.dat"), "outline");
    EXPECT_FALSE(fs::exists(home_ / "worldmap.dat"));
    // Setting an unmapped drive keeps the current one.
    drives.setdisk(9);
    EXPECT_EQ(drives.getdisk(), 0);
}

TEST_F(DosDrivesTest, AVanishedFolderMakesTheDriveUnavailable) {
    roots_[3] = base_ / "stick";
    fs::create_directory(roots_[3]);
    DosDrives drives(roots_);
    drives.setdisk(3);
    EXPECT_EQ(drives.getdisk(), 3);
    fs::remove(roots_[3]);
    EXPECT_EQ(drives.getdisk(), -1);
}

TEST_F(DosDrivesTest, NamesMatchWithoutRegardToCase) {
    DosDrives drives(roots_);
    drives.setdisk(2);
    ASSERT_EQ(drives.chdir("\\TALVOREN"), 0);
    write_text(target() / "LOCATION.SAV", "older backup");
    EXPECT_EQ(drives.system("copy a:LOCATION.DAT c:location.sav"), 0);
    EXPECT_EQ(read_text(target() / "LOCATION.SAV"), "new database");
    EXPECT_FALSE(fs::exists(target() / "location.sav"));
    EXPECT_EQ(drives.system("COPY A:INSTALL.EXE C:"), 0);
    EXPECT_EQ(drives.system("del install.exe"), 0);
    EXPECT_FALSE(fs::exists(target() / "install"));
}

TEST_F(DosDrivesTest, PathsNeverLeaveTheDrive) {
    write_text(base_ / "secret", "outside");
    fs::create_directory_symlink(base_, home_ / "escape");
    fs::create_symlink(base_ / "secret", dist_ / "link.dat");
    DosDrives drives(roots_);
    drives.setdisk(2);
    for (const char* path : {"..", "\\..", "TALVOREN\\..\\..", "escape", "\\escape\\dist"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(drives.chdir(path), 0);
        EXPECT_NE(drives.mkdir((std::string(path) + "\\NEW").c_str()), 0);
    }
    ASSERT_EQ(drives.chdir("\\TALVOREN"), 0);
    for (const char* command : {"COPY A:..\\secret C:", "COPY A:link.dat C:",
                                "COPY C:\\escape\\secret C:", "COPY A:worldmap.dat C:..\\x"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(drives.system(command), 0);
    }
    EXPECT_EQ(drives.system("COPY A:*.* C:"), 0);
    EXPECT_FALSE(fs::exists(target() / "link.dat"));
    EXPECT_TRUE(fs::exists(target() / "worldmap.dat"));
    EXPECT_FALSE(fs::exists(base_ / "x"));
}

TEST_F(DosDrivesTest, OnlyTheTwoNamedFilesCanBeDeleted) {
    DosDrives drives(roots_);
    drives.setdisk(2);
    ASSERT_EQ(drives.chdir("\\TALVOREN"), 0);
    for (const char* name : {"location.dat", "talvoren", "*.*", "HOMEQTH.*", "map.grf"}) {
        write_text(target() / name, "keep");
    }
    write_text(home_ / "HOMEQTH.DAT", "keep");
    for (const char* command :
         {"DEL location.dat", "DEL talvoren", "DEL *.*", "DEL HOMEQTH.*", "DEL C:\\HOMEQTH.DAT",
          "DEL ..\\HOMEQTH.DAT", "DEL map.grf", "DEL HOMEQTH.DAT"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(drives.system(command), 0);
    }
    EXPECT_EQ(read_text(home_ / "HOMEQTH.DAT"), "keep");
    for (const char* name : {"location.dat", "talvoren", "*.*", "HOMEQTH.*", "map.grf"}) {
        EXPECT_EQ(read_text(target() / name), "keep") << name;
    }
    write_text(target() / "homeqth.dat", "home");
    EXPECT_EQ(drives.system("DEL HOMEQTH.DAT"), 0);
    EXPECT_FALSE(fs::exists(target() / "homeqth.dat"));
}

TEST_F(DosDrivesTest, FilesAreReadOnTheirDriveOnly) {
    write_text(base_ / "secret", "outside");
    fs::create_symlink(base_ / "secret", dist_ / "link.dat");
    ::mkfifo((dist_ / "pipe.dat").c_str(), 0600);
    DosDrives drives(roots_);
    drives.setdisk(2);
    ASSERT_EQ(drives.chdir("\\TALVOREN"), 0);
    write_text(target() / "cty.dat", "theirs");
    EXPECT_EQ(drives.read_file("CTY.DAT", 100), "theirs");
    EXPECT_EQ(drives.read_file("A:WORLDMAP.DAT", 100), "outline");
    EXPECT_EQ(drives.read_file("A:worldmap.dat", 7), "outline");
    for (const char* path : {"A:worldmap.dat", "A:missing.dat", "A:link.dat", "A:pipe.dat",
                             "A:..\\secret", "A:*.*", "C:\\TALVOREN", "Q:cty.dat"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(drives.read_file(path, std::string(path) == "A:worldmap.dat" ? 6 : 100),
                  std::nullopt);
    }
}

TEST_F(DosDrivesTest, OnlyOurCommandsRun) {
    write_script(target() / "format", "touch ran");
    DosDrives drives(roots_);
    drives.setdisk(2);
    ASSERT_EQ(drives.chdir("\\TALVOREN"), 0);
    for (const char* command : {"", "   ", "format", "FORMAT C:", "TALVOREN; format",
                                "COPY A:location.dat", "ECHO x > y", "TALVOREN"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(drives.system(command), 0);
    }
    EXPECT_FALSE(fs::exists(target() / "ran"));
}

TEST_F(DosDrivesTest, FailedCopyLeavesTheTargetAsItWas) {
    DosDrives drives(roots_);
    drives.setdisk(2);
    ASSERT_EQ(drives.chdir("\\TALVOREN"), 0);
    write_text(target() / "location.dat", "mine");
    fs::create_directory(target() / "worldmap.dat");
    EXPECT_NE(drives.system("COPY C:location.dat C:location.dat"), 0);
    EXPECT_NE(drives.system("COPY A:worldmap.dat C:"), 0);
    EXPECT_NE(drives.system("COPY A:nothing.dat C:"), 0);
    EXPECT_NE(drives.system("COPY A:*.* C:one.dat"), 0);
    EXPECT_EQ(read_text(target() / "location.dat"), "mine");
    for (const auto& entry : fs::directory_iterator(target())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".talvoren-copy", 0), std::string::npos)
            << entry.path();
    }
}

}  // namespace
