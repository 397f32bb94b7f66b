// talvoren-map's output file: stopped by a signal at many points of the writing (through the
// preloaded fault shim, which holds it there), in a folder that refuses new files, onto devices
// and pipes, and over links and modes. The folder then holds the old map or the new one, whole,
// and nothing beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

using Environment = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

constexpr const char* kOldMap = "the map printed last week";
// The folder the map is written in; the test's own files stay outside it.
constexpr const char* kMaps = "maps";

Names entries(const fs::path& folder) {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Options {
    Environment env;
    bool refuse_new_files = false;  // the folder is not the user's to add to
    std::string output = "map.pdf";
};

// Starts talvoren-map in the maps folder, its standard error into err.txt beside it.
pid_t start(const Options& how) {
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [key, value] : how.env) {
            setenv(key.c_str(), value.c_str(), 1);
        }
        const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err < 0 || dup2(err, STDERR_FILENO) < 0 || chdir(kMaps) != 0) {
            _exit(126);
        }
        if (how.refuse_new_files) {
            if (geteuid() == 0 && lchown(how.output.c_str(), kNobody, kNobody) != 0) {
                _exit(126);
            }
            if (chmod(".", 0555) != 0) {
                _exit(126);
            }
            drop_privileges();
        }
        execl(TALVOREN_MAP, TALVOREN_MAP, how.output.c_str(), "--home", "47.6N 122.33W", "--date",
              "2026-12-22", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

struct Outcome {
    int status;  // exit status, or minus the signal that ended it
    std::string err;
};

Outcome finish(pid_t child) {
    int raw = 0;
    waitpid(child, &raw, 0);
    chmod(kMaps, 0755);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw), read_file("err.txt")};
}

Outcome run(const Options& how = {}) {
    return finish(start(how));
}

bool is_temporary(const std::string& name) {
    return name.find(".tmp-") != std::string::npos;
}

class WallmapOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(kMaps);
        fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "location.dat",
                      fs::path(kMaps) / "location.dat");
        write_file(map(), kOldMap);
    }

    static fs::path map() { return fs::path(kMaps) / "map.pdf"; }

    // The map an undisturbed run writes.
    std::string new_map() {
        if (new_map_.empty()) {
            Options elsewhere;
            elsewhere.output = "../reference.pdf";
            EXPECT_EQ(run(elsewhere).status, 0);
            new_map_ = read_file("reference.pdf");
        }
        return new_map_;
    }

    TempDir dir_;
    std::string new_map_;
};

// ---- a signal at many points of the writing ----

struct Point {
    const char* op;  // the call the shim holds the writer at
    int call;
};

// The first write, some in the middle, the sync once all is written, and the rename.
constexpr Point kPoints[] = {
    {"write", 1}, {"write", 40}, {"write", 400}, {"fsync", 1}, {"rename", 1}};

// The shim's settings that hold a run at `point` until the file `go` exists, and say so by
// making the file `held`; `unnamed_files` says whether the file system has them (O_TMPFILE).
Environment held_at(const Point& point, const fs::path& held, const fs::path& go,
                    bool unnamed_files) {
    Environment env = {{"LD_PRELOAD", TALVOREN_FAULT_SHIM},
                       {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
                       {"TALVOREN_FAULT_FOLDER", fs::absolute(kMaps).string()},
                       {"TALVOREN_FAULT_OP", point.op},
                       {"TALVOREN_FAULT_CALL", std::to_string(point.call)},
                       {"TALVOREN_FAULT_ACTION", "stall"},
                       {"TALVOREN_FAULT_STALLED", held.string()},
                       {"TALVOREN_FAULT_GO", go.string()}};
    if (!unnamed_files) {
        env.emplace_back("TALVOREN_FAULT_NO_TMPFILE", "1");
    }
    return env;
}

// False when the run ended before it was held (the shim lets go after a minute).
bool wait_until_held(pid_t child, const fs::path& held) {
    int raw = 0;
    while (!fs::exists(held)) {
        if (waitpid(child, &raw, WNOHANG) == child) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct Interruption {
    const char* name;
    int signal;
    bool unnamed_files;
};

class Interrupted : public WallmapOutput, public ::testing::WithParamInterface<Interruption> {};

TEST_P(Interrupted, LeavesTheOldMapOrTheNewOneAndNoTemporary) {
    const Interruption& c = GetParam();
    const std::string reference = new_map();
    const fs::path held = dir_.path() / "held", go = dir_.path() / "go";
    for (const Point& point : kPoints) {
        SCOPED_TRACE(std::string(point.op) + " " + std::to_string(point.call));
        Options how;
        how.env = held_at(point, held, go, c.unnamed_files);
        const pid_t child = start(how);
        ASSERT_TRUE(wait_until_held(child, held)) << "the map was written without this point";
        kill(child, c.signal);
        // A writer that holds the signal back goes on to the end of its rename.
        write_file(go, "");
        const Outcome r = finish(child);
        fs::remove(held);
        fs::remove(go);
        EXPECT_EQ(r.status, -c.signal);

        const bool renamed = std::string(point.op) == "rename" && c.signal != SIGKILL;
        EXPECT_EQ(read_file(map()), renamed ? reference : kOldMap);
        Names left = entries(kMaps);
        // A SIGKILL takes no notice of a name: the one given for the rename, or the fallback's
        // from the start. The next run over the same output removes it.
        const bool named = std::string(point.op) == "rename" || !c.unnamed_files;
        if (c.signal == SIGKILL && named) {
            ASSERT_EQ(left.size(), 3u);
            EXPECT_TRUE(is_temporary(left.back())) << left.back();
            left.pop_back();
            EXPECT_EQ(run().status, 0);
            EXPECT_EQ(entries(kMaps), (Names{"location.dat", "map.pdf"}));
            EXPECT_EQ(read_file(map()), reference);
        }
        EXPECT_EQ(left, (Names{"location.dat", "map.pdf"}));
        write_file(map(), kOldMap);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(Interruption{"sigint", SIGINT, true},
                                           Interruption{"sigterm", SIGTERM, true},
                                           Interruption{"sighup", SIGHUP, true},
                                           Interruption{"sigkill", SIGKILL, true},
                                           Interruption{"sigint_named", SIGINT, false},
                                           Interruption{"sigterm_named", SIGTERM, false},
                                           Interruption{"sighup_named", SIGHUP, false},
                                           Interruption{"sigkill_named", SIGKILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallmapOutput, ASignalTheCallerIgnoresStaysIgnored) {
    // As under nohup: a hang-up while the named temporary is written does not end the run.
    const std::string reference = new_map();
    const fs::path held = dir_.path() / "held", go = dir_.path() / "go";
    Options how;
    how.env = held_at({"write", 1}, held, go, false);
    signal(SIGHUP, SIG_IGN);  // inherited through the exec
    const pid_t child = start(how);
    signal(SIGHUP, SIG_DFL);
    ASSERT_TRUE(wait_until_held(child, held));
    kill(child, SIGHUP);
    write_file(go, "");
    EXPECT_EQ(finish(child).status, 0);
    EXPECT_EQ(read_file(map()), reference);
    EXPECT_EQ(entries(kMaps), (Names{"location.dat", "map.pdf"}));
}

TEST_F(WallmapOutput, ATemporaryThatALivingRunHoldsIsKept) {
    // One killed run's temporary and one still being written by another run.
    const fs::path abandoned = fs::path(kMaps) / "map.pdf.tmp-abandon1";
    const fs::path held = fs::path(kMaps) / "map.pdf.tmp-written2";
    write_file(abandoned, "%PDF cut off");
    write_file(held, "%PDF being written");
    const int lock = open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    EXPECT_EQ(run().status, 0);
    close(lock);
    EXPECT_EQ(entries(kMaps), (Names{"location.dat", "map.pdf", "map.pdf.tmp-written2"}));
    EXPECT_EQ(read_file(map()), new_map());
}

// ---- a folder that refuses new files ----

TEST_F(WallmapOutput, AFolderThatRefusesNewFilesKeepsTheOldMapAndSaysSoInOneLine) {
    fs::permissions(map(), fs::perms(0666));
    Options how;
    how.refuse_new_files = true;
    const Outcome r = run(how);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "talvoren-map: cannot write map.pdf: Permission denied\n");
    EXPECT_EQ(read_file(map()), kOldMap);
    EXPECT_EQ(entries(kMaps), (Names{"location.dat", "map.pdf"}));
}

// ---- devices and pipes are written as they are, in that folder too ----

struct Device {
    const char* name;
    const char* path;
    int status;
    const char* err;
};

class OntoADevice : public WallmapOutput, public ::testing::WithParamInterface<Device> {};

TEST_P(OntoADevice, IsWrittenInPlace) {
    fs::remove(map());
    fs::create_symlink(GetParam().path, map());
    Options how;
    how.refuse_new_files = true;
    const Outcome r = run(how);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(fs::read_symlink(map()), GetParam().path);
    EXPECT_EQ(entries(kMaps), (Names{"location.dat", "map.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OntoADevice,
    ::testing::Values(Device{"dev_null", "/dev/null", 0, ""},
                      Device{"dev_full", "/dev/full", 1,
                             "talvoren-map: cannot write map.pdf: No space left on device\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallmapOutput, APipeGetsTheWholeMap) {
    fs::remove(map());
    ASSERT_EQ(mkfifo(map().c_str(), 0666), 0);
    // Opened for reading first, so that the writer finds a reader; drained as it writes.
    const int keep = open(map().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keep, 0);
    std::string got;
    std::thread reader([&got] {
        const int in = open(map().c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[65536];
        for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) {
            got.append(buffer, static_cast<std::size_t>(n));
        }
        close(in);
    });
    Options how;
    how.refuse_new_files = true;
    const pid_t child = start(how);
    const Outcome r = finish(child);
    // A reader still waiting for a writer that never came is let go.
    close(open(map().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    reader.join();
    close(keep);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(got, new_map());
    EXPECT_TRUE(fs::is_fifo(map()));
    EXPECT_EQ(entries(kMaps), (Names{"location.dat", "map.pdf"}));
}

// ---- links, modes and other names ----

TEST_F(WallmapOutput, KeepsTheModeOfTheMapItReplaces) {
    fs::permissions(map(), fs::perms(0640));
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(fs::status(map()).permissions(), fs::perms(0640));
    EXPECT_EQ(read_file(map()), new_map());
}

TEST_F(WallmapOutput, ALinkStaysALinkAndItsTargetElsewhereIsReplaced) {
    fs::create_directory("elsewhere");
    write_file("elsewhere/real.pdf", kOldMap);
    fs::permissions("elsewhere/real.pdf", fs::perms(0600));
    fs::remove(map());
    fs::create_symlink("../elsewhere/real.pdf", map());
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(fs::read_symlink(map()), "../elsewhere/real.pdf");
    EXPECT_EQ(read_file("elsewhere/real.pdf"), new_map());
    EXPECT_EQ(fs::status("elsewhere/real.pdf").permissions(), fs::perms(0600));
    EXPECT_EQ(entries("elsewhere"), Names{"real.pdf"});
}

TEST_F(WallmapOutput, ALinkToNothingYetGetsItsTargetMade) {
    fs::create_directory("elsewhere");
    fs::remove(map());
    fs::create_symlink("../elsewhere/new.pdf", map());
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(fs::read_symlink(map()), "../elsewhere/new.pdf");
    EXPECT_EQ(read_file("elsewhere/new.pdf"), new_map());
    EXPECT_EQ(entries("elsewhere"), Names{"new.pdf"});
    EXPECT_EQ(entries(kMaps), (Names{"location.dat", "map.pdf"}));
}

TEST_F(WallmapOutput, AMapWithSeveralHardLinksIsReplacedUnderThisNameOnly) {
    fs::create_hard_link(map(), fs::path(kMaps) / "other.pdf");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(read_file(map()), new_map());
    EXPECT_EQ(read_file(fs::path(kMaps) / "other.pdf"), kOldMap);
}

}  // namespace
