// Whole sessions with TALVOREN_ROTATOR that leave right after their last result, run by the
// replay tool against real peers on 127.0.0.1: the last bearing still reaches rotctld, and the
// farewell names a rotator that failed, however leaving and the rotator's thread meet. The
// session runs many times over, many at once, so that a race between the two shows.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/replay_session.h"
#include "support/rotator_peers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support;

// W1 Boston, any key back to the menu (no next match), W2 New York, Escape to the menu and
// Escape out: the program leaves a few milliseconds after it showed W2's bearing.
constexpr const char* kKeys = "w1<ENTER> w2<ENTER><ESC><ESC>";
// Sessions at once, and how many times over.
constexpr int kAtOnce = 16;
constexpr int kRounds = 2;

// W2's bearing from the Seattle home: PROJ's geod on the program's sphere, from the home as
// stored to W2's coordinates in whole minutes as the program takes them (40.714269 N,
// 74.005973 W round to 40 43 N, 74 0 W); NAN without geod.
double new_york_bearing() {
    FILE* pipe =
        ::popen("echo '47.6N 122.33W 40d43N 74W' | geod +R=6366820.72 -I -f %.4f 2>/dev/null", "r");
    double bearing = NAN;
    if (pipe != nullptr) {
        if (std::fscanf(pipe, "%lf", &bearing) != 1) {
            bearing = NAN;
        }
        ::pclose(pipe);
    }
    return bearing;
}

// One session in a folder of its own.
struct Outcome {
    std::string rotator;  // the address in TALVOREN_ROTATOR
    int status = -1;
    std::string out;
    std::string screens;                     // kinds() of its frames
    fs::file_time_type::duration leaving{};  // from the last frame to the program's end
};

class QuitSessions : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "location.dat", "location.dat");
        seed_worldmap();
        ASSERT_EQ(replay(std::string(kFirstStartForm) + "<ESC>", "setup").status, 0);
        for (int k = 0; k < kAtOnce; ++k) {
            const fs::path folder = "run" + std::to_string(k);
            fs::create_directory(folder);
            for (const char* name : {"location.dat", "worldmap.dat", "HOMEQTH.DAT", "map.grf"}) {
                fs::copy_file(name, folder / name);
            }
            write_file(folder / "keys.txt", kKeys);
        }
    }

    // Runs the session once in each folder, all at once, the k-th with its rotator at
    // address(k); `number` names the frames' folders.
    std::vector<Outcome> run_round(const std::function<std::string(int)>& address, int number) {
        std::vector<Outcome> runs(kAtOnce);
        std::vector<std::thread> threads;
        for (int k = 0; k < kAtOnce; ++k) {
            runs[k].rotator = address(k);
            threads.emplace_back([&run = runs[k], k, number] { session(run, k, number); });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        return runs;
    }

    TempDir dir;

  private:
    static void session(Outcome& run, int k, int round) {
        const fs::path folder = fs::current_path() / ("run" + std::to_string(k));
        const std::string frames = "frames" + std::to_string(round);
        const std::string out = "stdout" + std::to_string(round) + ".txt";
        const std::string command = "cd '" + folder.string() + "' && TALVOREN_ROTATOR='-m 2 -r " +
                                    run.rotator + "' '" + TALVOREN_REPLAY + "' keys.txt " + frames +
                                    " >" + out + " 2>/dev/null";
        const int raw = std::system(command.c_str());
        const auto end = fs::file_time_type::clock::now();
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = read_file(folder / out);
        std::vector<fs::path> names;
        if (fs::is_directory(folder / frames)) {
            for (const auto& entry : fs::directory_iterator(folder / frames)) {
                names.push_back(entry.path());
            }
        }
        std::sort(names.begin(), names.end());
        for (const fs::path& name : names) {
            run.screens += name.extension() == ".png" ? 'g' : 't';
        }
        if (!names.empty()) {
            run.leaving = end - fs::last_write_time(names.back());
        }
    }
};

// What every run shows: the session's screens, and a farewell.
void expect_session(const Outcome& run, int round, int k, const std::string& farewell) {
    EXPECT_EQ(run.status, 0) << "round " << round << ", run " << k;
    EXPECT_EQ(run.screens, "tttgtttgt") << "round " << round << ", run " << k;
    EXPECT_EQ(run.out, kFarewell + farewell) << "round " << round << ", run " << k;
}

TEST_F(QuitSessions, ARefusedPortIsNamedInEveryFarewell) {
    for (int r = 0; r < kRounds; ++r) {
        RefusedPort refused;
        const std::vector<Outcome> runs = run_round([&](int) { return refused.address(); }, r);
        for (int k = 0; k < kAtOnce; ++k) {
            expect_session(runs[k], r, k,
                           "rotator: not reachable during this run (Connection refused)\n");
        }
    }
}

TEST_F(QuitSessions, TheLastBearingReachesRotctldInEveryRun) {
    const double new_york = new_york_bearing();
    if (std::isnan(new_york)) {
        GTEST_SKIP() << "no geod";
    }
    std::vector<std::unique_ptr<Rotctld>> dummies;
    for (int k = 0; k < kAtOnce; ++k) {
        dummies.push_back(std::make_unique<Rotctld>(free_port()));
    }
    // Each run starts 5 degrees short of W2's bearing, beyond 1 degree from it also where W1's
    // bearing (78.9) takes it: only W2's command brings the dummy there.
    const double start = new_york - 5;
    for (int r = 0; r < kRounds; ++r) {
        for (const auto& dummy : dummies) {
            ASSERT_TRUE(dummy->turn(start));
        }
        // The dummy turns 6 degrees a second: 13 s from 0 before the first round.
        for (const auto& dummy : dummies) {
            for (int look = 0; look < 300 && std::fabs(dummy->azimuth() - start) > 0.1; ++look) {
                std::this_thread::sleep_for(100ms);
            }
            ASSERT_NEAR(dummy->azimuth(), start, 0.1);
        }
        const std::vector<Outcome> runs =
            run_round([&](int k) { return dummies[k]->address(); }, r);
        for (int k = 0; k < kAtOnce; ++k) {
            expect_session(runs[k], r, k, "");
            // Where the dummy stops: two reads a little apart agree.
            double at = dummies[k]->azimuth();
            for (int look = 0; look < 100; ++look) {
                std::this_thread::sleep_for(150ms);
                const double next = dummies[k]->azimuth();
                if (std::fabs(next - at) < 0.01) {
                    break;
                }
                at = next;
            }
            EXPECT_NEAR(at, new_york, 1.0)
                << "round " << r << ", run " << k << ": W2's bearing never reached rotctld";
        }
    }
}

TEST_F(QuitSessions, APeerThatNeverAnswersEndsLeavingWithinItsBound) {
    for (int r = 0; r < kRounds; ++r) {
        std::array<SilentListener, kAtOnce> silent;
        const std::vector<Outcome> runs = run_round([&](int k) { return silent[k].address(); }, r);
        for (int k = 0; k < kAtOnce; ++k) {
            expect_session(runs[k], r, k, "rotator: no answer during this run\n");
            // Leaving waits at most 1 s, and no longer than the stuck time once the call that
            // does not answer has begun; Hamlib's own wait is 2 s a try, three tries.
            EXPECT_LT(runs[k].leaving, 1000ms) << "round " << r << ", run " << k;
        }
    }
}

}  // namespace
