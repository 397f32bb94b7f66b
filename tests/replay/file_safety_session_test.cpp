// The whole program, run by the replay tool, against faults of the disk and the folder: calls
// that fail or a process killed in the middle of a rewrite (through a preloaded shim), a second
// copy in the same folder, folders in place of files, a failing read, a map save that fails,
// and a file-size limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/replay_session.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

using Environment = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
    int status;  // exit status, or minus the signal that ended it
    std::string out;
};

// In the child: from here on the folder takes no new file, as for a user whose folder is not
// his own; its data files and the frames' folder are still his.
void refuse_new_files(const std::string& frames) {
    std::error_code ignored;
    fs::create_directory(frames, ignored);
    if (geteuid() == 0) {
        for (const std::string& name :
             {frames, std::string("location.dat"), std::string("HOMEQTH.DAT")}) {
            if (chown(name.c_str(), kNobody, kNobody) != 0) {
                _exit(126);
            }
        }
    }
    if (chmod(".", 0555) != 0) {
        _exit(126);
    }
    drop_privileges();
}

// Starts the replay tool with keys from `name`.keys, frames into `name`/ and standard output
// into `name`.out, with `env` added and, when `file_limit` is not 0, that file-size limit; in
// a folder that refuses new files when `refusing` says so.
pid_t start(const std::string& name, const std::string& keys, const Environment& env = {},
            rlim_t file_limit = 0, bool refusing = false) {
    write_file(name + ".keys", keys);
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [key, value] : env) {
            setenv(key.c_str(), value.c_str(), 1);
        }
        if (file_limit != 0) {
            const rlimit limit{file_limit, file_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (std::freopen((name + ".out").c_str(), "w", stdout) == nullptr) {
            _exit(126);
        }
        if (refusing) {
            refuse_new_files(name);
        }
        execl(TALVOREN_REPLAY, TALVOREN_REPLAY, (name + ".keys").c_str(), name.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

Outcome finish(pid_t child, const std::string& name) {
    int raw = 0;
    waitpid(child, &raw, 0);
    chmod(".", 0755);
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return {status, read_file(name + ".out")};
}

Outcome run(const std::string& name, const std::string& keys, const Environment& env = {},
            rlim_t file_limit = 0, bool refusing = false) {
    return finish(start(name, keys, env, file_limit, refusing), name);
}

// The shim, and the settings that count the calls on one file.
Environment faults(const std::string& file, const std::string& op, const std::string& action,
                   int call = 1) {
    // Under AddressSanitizer the shim comes before its runtime in the library list.
    return {{"LD_PRELOAD", TALVOREN_FAULT_SHIM},
            {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
            {"TALVOREN_FAULT_FILE", file},
            {"TALVOREN_FAULT_OP", op},
            {"TALVOREN_FAULT_ACTION", action},
            {"TALVOREN_FAULT_CALL", std::to_string(call)}};
}

// Callsigns C000, C001, ... in callsign order.
std::string numbered_records(int n, int first = 0) {
    std::string bytes;
    for (int k = first; k < n; ++k) {
        char call[16];
        std::snprintf(call, sizeof call, "C%03d", k);
        bytes += record(call, "Springfield", "IL", "USA", 39.8 + k * 0.01, 89.65);
    }
    return bytes;
}

const std::string kHome = record("AB1CD", "Seattle", "WA", "USA", 47.6, 122.33);
// Deletes the first record in the editor, then leaves.
constexpr const char* kDeleteFirst = "<F5><F3>Y<ESC><ESC>";
constexpr const char* kKept = "Error while writing location.dat; the previous file is kept.\n";
constexpr const char* kRunning = "Talvoren is already running in this folder.\n";

std::vector<std::string> temporaries() {
    std::vector<std::string> names;
    for (const std::string& name : folder_entries()) {
        if (name.find(".tmp-") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

// A folder with a home station and a database of 30 records.
class FileSafetySession : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file("HOMEQTH.DAT", kHome);
        write_file("location.dat", old_);
    }

    TempDir dir_;
    const std::string old_ = numbered_records(30);
    const std::string new_ = numbered_records(30, 1);
};

// ---- calls that fail while location.dat is rewritten ----

struct Fault {
    const char* op;
    int call;
};

class FailedCall : public FileSafetySession, public ::testing::WithParamInterface<Fault> {};

TEST_P(FailedCall, KeepsTheOldDatabaseSaysSoAndLeavesNoTemporary) {
    const Outcome r =
        run("fault", kDeleteFirst, faults("location.dat", GetParam().op, "fail", GetParam().call));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kKept);
    EXPECT_EQ(read_file("location.dat"), old_);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// The first close is of location.dat itself, opened only to see that it may be written.
INSTANTIATE_TEST_SUITE_P(Calls, FailedCall,
                         ::testing::Values(Fault{"write", 1}, Fault{"fsync", 1}, Fault{"close", 2},
                                           Fault{"rename", 1}),
                         [](const auto& info) { return std::string(info.param.op); });

// ---- the process killed in the middle of a rewrite ----

struct KillPoint {
    const char* name;
    const char* op;
    const char* action;
    int call;
    bool replaced;  // whether location.dat holds the new records afterwards
};

class Killed : public FileSafetySession, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(Killed, LeavesTheOldOrTheNewDatabaseWholeAndTheNextStartClearsUp) {
    const KillPoint& k = GetParam();
    const Outcome r = run("killed", kDeleteFirst, faults("location.dat", k.op, k.action, k.call));
    ASSERT_EQ(r.status, -SIGKILL);
    EXPECT_EQ(read_file("location.dat"), k.replaced ? new_ : old_);

    // The lock died with the process; the next start takes it and removes what was cut off.
    const Outcome again = run("again", "<ESC>");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, kFarewell);
    EXPECT_EQ(read_file("location.dat"), k.replaced ? new_ : old_);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Points, Killed,
    ::testing::Values(KillPoint{"before_the_write", "write", "kill", 1, false},
                      KillPoint{"half_way_through_the_write", "write", "half", 1, false},
                      KillPoint{"after_the_write", "write", "kill-after", 1, false},
                      KillPoint{"before_the_sync", "fsync", "kill", 1, false},
                      KillPoint{"after_the_sync", "fsync", "kill-after", 1, false},
                      KillPoint{"before_the_close", "close", "kill", 2, false},
                      KillPoint{"after_the_close", "close", "kill-after", 2, false},
                      KillPoint{"before_the_rename", "rename", "kill", 1, false},
                      KillPoint{"after_the_rename", "rename", "kill-after", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- every rename is followed by a sync of its folder ----

// The names each rename gave, each with whether its folder was synced before the next.
std::vector<std::pair<std::string, bool>> renames(const std::string& log) {
    std::vector<std::pair<std::string, bool>> seen;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("rename ")) {
            seen.emplace_back(line.substr(line.rfind(' ') + 1), false);
        } else if (line == "fsync folder" && !seen.empty()) {
            seen.back().second = true;
        }
    }
    return seen;
}

TEST_F(FileSafetySession, EveryRenameIsFollowedBySyncingItsFolder) {
    seed_worldmap();
    fs::remove("HOMEQTH.DAT");
    Environment trace = faults("", "", "");
    trace.emplace_back("TALVOREN_FAULT_LOG", (dir_.path() / "trace.log").string());
    ASSERT_EQ(run("first", std::string(kFirstStartForm) + kDeleteFirst, trace).status, 0);
    EXPECT_EQ(read_file("location.dat"), new_);
    using Renamed = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(renames(read_file("trace.log")),
              (Renamed{{"HOMEQTH.DAT", true}, {"map.grf", true}, {"location.dat", true}}));
}

// ---- one copy of the program per folder ----

TEST_F(FileSafetySession, ASecondCopyInTheSameFolderIsRefusedAndTheFirstFinishesItsEdit) {
    // The first copy stops in the middle of writing its new database.
    Environment slow = faults("location.dat", "write", "stall");
    slow.emplace_back("TALVOREN_FAULT_STALLED", (dir_.path() / "stalled").string());
    slow.emplace_back("TALVOREN_FAULT_GO", (dir_.path() / "go").string());
    const pid_t first = start("first", kDeleteFirst, slow);
    for (int k = 0; k < 3000 && !fs::exists("stalled"); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists("stalled"));

    const Outcome second = run("second", std::string(kDeleteFirst) + kDeleteFirst);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, kRunning);
    EXPECT_EQ(read_file("location.dat"), old_);

    write_file("go", "");
    const Outcome done = finish(first, "first");
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.out, kFarewell);
    EXPECT_EQ(read_file("location.dat"), new_);
    // The lock leaves nothing in the folder.
    EXPECT_EQ(folder_entries(),
              (std::vector<std::string>{"HOMEQTH.DAT", "first", "first.keys", "first.out", "go",
                                        "location.dat", "second", "second.keys", "second.out",
                                        "stalled"}));

    // Once the first has ended, a copy starts as usual.
    EXPECT_EQ(run("third", "<ESC>").out, kFarewell);
}

TEST_F(FileSafetySession, AFolderWithoutLocksKeepsNobodyOut) {
    const Outcome r = run("nolock", kDeleteFirst, faults("", "flock", "fail"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kFarewell);
    EXPECT_EQ(read_file("location.dat"), new_);
}

// ---- loading ----

TEST_F(FileSafetySession, AReadErrorWhileLoadingStopsTheProgramBeforeAnythingIsRewritten) {
    Environment failing = faults("location.dat", "fread", "fail");
    failing.emplace_back("TALVOREN_FAULT_BYTES", "600");
    const Outcome r = run("eio", kDeleteFirst, failing);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\"Get_Locations\" Error while reading location.dat.\n");
    EXPECT_EQ(read_file("location.dat"), old_);
}

struct FolderInPlace {
    const char* name;
    const char* folder;
    const char* keys;
    const char* message;
};

const FolderInPlace kFolders[] = {
    {"location_dat", "location.dat", "<ESC>", "\"Get_Locations\" Can't open LOCATION.DAT file.\n"},
    {"worldmap_dat", "worldmap.dat",
     "<F4>Y"
     "AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>",
     "\"Drawmap\" Can't open worldmap.dat \n"},
    {"map_grf", "map.grf", "C0<ENTER><ESC><ESC>", "\"Get_map\" Can't open map.grf file.\n"},
    {"homeqth_dat", "HOMEQTH.DAT",
     "AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>",
     "Cannot create new file for QTH information.\n"},
};

class FolderInPlaceOfAFile : public FileSafetySession,
                             public ::testing::WithParamInterface<FolderInPlace> {};

TEST_P(FolderInPlaceOfAFile, CannotBeOpened) {
    const FolderInPlace& c = GetParam();
    fs::remove(c.folder);
    fs::create_directories(fs::path(c.folder) / "inside");
    const Outcome r = run("folder", c.keys);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.message);
    EXPECT_TRUE(fs::is_directory(fs::path(c.folder) / "inside"));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, FolderInPlaceOfAFile, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a map save that fails, then the next start ----

struct MapFault {
    const char* name;
    const char* op;
    int call;
    const char* next_start;  // what the first search after it ends with
};

class FailedMapSave : public FileSafetySession, public ::testing::WithParamInterface<MapFault> {};

// A first home station in London, with its map.
void store_london_home() {
    seed_worldmap();
    fs::remove("HOMEQTH.DAT");
    ASSERT_EQ(
        run("london", "G4XYZ<ENTER>London<ENTER>England<ENTER>51.5<ENTER>0.12<ENTER>Y<ESC>").status,
        0);
    ASSERT_TRUE(fs::exists("map.grf"));
}

TEST_P(FailedMapSave, LeavesNoMapOfTheOldCentreBesideTheNewHomeStation) {
    ASSERT_NO_FATAL_FAILURE(store_london_home());

    const MapFault& m = GetParam();
    const Outcome moved = run("move", std::string("<F4>Y") + kFirstStartForm,
                              faults("map.grf", m.op, "fail", m.call));
    EXPECT_EQ(moved.out, "\"Save_map\" Error saving map graphics.\n");
    EXPECT_EQ(read_file("HOMEQTH.DAT").substr(0, 6), std::string("AB1CD\0", 6));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});

    const Outcome next = run("next", "C0<ENTER><ESC><ESC>");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.out, m.next_start);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedMapSave,
    ::testing::Values(
        MapFault{"a_block_write", "write", 3, "\"Get_map\" Error while reading map graphics.\n"},
        MapFault{"the_sync", "fsync", 1, "\"Get_map\" Can't open map.grf file.\n"},
        MapFault{"the_rename", "rename", 1, "\"Get_map\" Can't open map.grf file.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSafetySession, ARebuildThatCannotBeginKeepsTheNewHomeStationAndTheOldMap) {
    ASSERT_NO_FATAL_FAILURE(store_london_home());
    const std::string london_map = read_file("map.grf");
    ASSERT_FALSE(london_map.empty());

    // The outline is gone when the home station moves: the station is stored all the same.
    fs::remove("worldmap.dat");
    fs::create_directories("worldmap.dat/inside");
    const Outcome moved = run("move", std::string("<F4>Y") + kFirstStartForm);
    EXPECT_EQ(moved.status, 0);
    EXPECT_EQ(moved.out, "\"Drawmap\" Can't open worldmap.dat \n");
    EXPECT_EQ(read_file("HOMEQTH.DAT").substr(0, 6), std::string("AB1CD\0", 6));
    EXPECT_EQ(read_file("map.grf"), london_map);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// ---- a file-size limit ----

TEST_F(FileSafetySession, AFileSizeLimitFailsTheRewriteWithItsMessage) {
    // Room for the frames, not for the database.
    const std::string big = numbered_records(300);
    write_file("location.dat", big);
    const Outcome r = run("limited", kDeleteFirst, {}, 10000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kKept);
    EXPECT_EQ(read_file("location.dat"), big);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// ---- a folder that refuses new files: location.dat is written in place ----

struct InPlaceFault {
    const char* name;
    const char* op;  // the shim's fault on location.dat, or none
    const char* action;
    rlim_t file_limit;  // 0: none
    bool kept;          // the old database stays, and the failure is told
};

class InPlace : public FileSafetySession, public ::testing::WithParamInterface<InPlaceFault> {};

TEST_P(InPlace, KeepsTheOldDatabaseWholeWhenTheNewOneDoesNotFit) {
    const InPlaceFault& f = GetParam();
    // Room for the frames, not for the database.
    const std::string big = numbered_records(300);
    write_file("location.dat", big);
    struct stat before {};
    ASSERT_EQ(stat("location.dat", &before), 0);
    const Outcome r = run("inplace", kDeleteFirst,
                          *f.op != '\0' ? faults("location.dat", f.op, f.action) : Environment{},
                          f.file_limit, true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, f.kept ? "Error while writing location.dat.\n" : kFarewell);
    const std::string now = read_file("location.dat");
    const std::string want = f.kept ? big : numbered_records(300, 1);
    EXPECT_EQ(now.size(), want.size());
    EXPECT_TRUE(now == want) << "the records differ";
    struct stat after {};
    ASSERT_EQ(stat("location.dat", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InPlace,
    ::testing::Values(InPlaceFault{"none", "", "", 0, false},
                      InPlaceFault{"a_file_size_limit", "", "", 10000, true},
                      InPlaceFault{"a_full_disk", "fallocate", "fail", 0, true},
                      InPlaceFault{"a_disk_filling_up_while_written", "write", "full", 0, true},
                      InPlaceFault{"a_failing_sync", "fsync", "fail", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
