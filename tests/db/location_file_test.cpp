// Rewriting location.dat without ever leaving a damaged database behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/location_file.h"
#include "support/scripted_display.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "ui/state.h"

namespace {

using testing_support::folder_entries;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* kWriteFailure =
    "Error while writing location.dat; the previous file is kept.";

class LocationFile : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::use_keys("");
        // Junk behind every NUL: the file must carry it unchanged.
        for (int slot = 0; slot < kTableSlots; ++slot) {
            locations& r = destination[slot];
            std::memset(&r, 0x80 + slot % 100, sizeof r);
            std::snprintf(r.callsign.data(), r.callsign.size(), "K%d", slot);
            std::strcpy(r.city.data(), "Dayton");
            std::strcpy(r.state.data(), "OH");
            std::strcpy(r.country.data(), "USA");
            r.latitude = 39.75 + slot;
            r.longitude = 84.19 - slot;
        }
    }

    static std::string table_bytes(int n) {
        return std::string(reinterpret_cast<const char*>(destination.data()),
                           static_cast<std::size_t>(n) * sizeof(locations));
    }

    TempDir dir_;
};

TEST_F(LocationFile, WritesTheRecordsByteForByteAndReplacesTheOldFile) {
    for (const int n : {0, 1, 3, 700}) {
        write_file("location.dat", std::string(58 * 5 + 7, 'o'));
        records = static_cast<std::int16_t>(n);
        write_locations("unused");
        EXPECT_EQ(read_file("location.dat"), table_bytes(n)) << n << " records";
        EXPECT_EQ(folder_entries(), std::vector<std::string>{"location.dat"}) << n;
    }
}

TEST_F(LocationFile, AMissingFileIsCreated) {
    records = 2;
    write_locations("unused");
    EXPECT_EQ(read_file("location.dat"), table_bytes(2));
}

// quit prints its message on standard output, while a death test looks at standard error.
void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

using LocationFileDeathTest = LocationFile;

TEST_F(LocationFileDeathTest, AFileThatCannotBeOpenedForWritingGivesTheCallersMessage) {
    // Read-only in a folder where anyone may make files: the file is not replaced anyway.
    write_file("location.dat", "old database");
    std::filesystem::permissions("location.dat", std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    testing_support::open_folder_to_everyone();
    records = 3;
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            testing_support::drop_privileges();
            write_locations("Can't open LOCATION.DAT file.");
        },
        ::testing::ExitedWithCode(0), ::testing::Eq("Can't open LOCATION.DAT file.\n"));
    EXPECT_EQ(read_file("location.dat"), "old database");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"location.dat"});
}

TEST_F(LocationFileDeathTest, AWriteCutShortKeepsTheOldFileAndRemovesTheNewOne) {
    write_file("location.dat", "old database");
    records = 100;
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            // Past the limit a write fails with EFBIG instead of killing the process. The
            // limit leaves room for the message, which may itself go to a file.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 58 * 10;
            setrlimit(RLIMIT_FSIZE, &limit);
            write_locations("unused");
        },
        ::testing::ExitedWithCode(0), kWriteFailure);
    EXPECT_EQ(read_file("location.dat"), "old database");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"location.dat"});
}

TEST_F(LocationFileDeathTest, AFolderInPlaceOfTheFileGivesTheCallersMessage) {
    // A folder cannot be opened for writing, nor replaced by a file.
    std::filesystem::create_directories("location.dat/keep");
    records = 3;
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            write_locations("\"Sort\" Can't open location.dat");
        },
        ::testing::ExitedWithCode(0), ::testing::Eq("\"Sort\" Can't open location.dat\n"));
    EXPECT_TRUE(std::filesystem::is_directory("location.dat/keep"));
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"location.dat"});
}

}  // namespace
