// Where talvoren-qrb and talvoren-map find the user's station and data: the user's folder,
// the shipped copies, and the newest country file by its version, from small crafted files
// in scratch folders.
#include "db/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::write_file;

// A country file that parses, with the aliases given after its own.
std::string country_file(const std::string& aliases) {
    return "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
           "    JA,JR," +
           aliases + "\n    JS;\n";
}

std::string dated(const char* yyyymmdd) {
    return country_file(std::string("=VER") + yyyymmdd + ",");
}

// An entity line cut short: parse_cty refuses it whatever its version says.
std::string damaged(const char* yyyymmdd) {
    return std::string("Testland: 05: 08: NA: 37.60: 91.87\n    =VER") + yyyymmdd + ";\n";
}

// Scratch folders for the places: the current folder, a home with its TALVOREN, the shipped
// data and Debian's file.
class Places : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const fs::path& folder : {current(), talvoren(), shipped(), debian()}) {
            fs::create_directories(folder);
        }
        places_.current = current().string();
        places_.home = (dir_.path() / "home").string();
        places_.shipped = {shipped().string()};
        places_.debian_cty = (debian() / "cty.dat").string();
    }

    fs::path current() const { return dir_.path() / "work"; }
    fs::path talvoren() const { return dir_.path() / "home" / "TALVOREN"; }
    fs::path shipped() const { return dir_.path() / "share" / "talvoren"; }
    fs::path debian() const { return dir_.path() / "hamradio-files"; }

    testing_support::TempDir dir_;
    DataPlaces places_;
};

TEST_F(Places, TheUserFolderIsTheFirstThatApplies) {
    const fs::path elsewhere = dir_.path() / "elsewhere";
    // Only ~/TALVOREN: the current folder has no home station.
    EXPECT_EQ(find_data_files(places_).folder, talvoren().string());
    EXPECT_EQ(find_data_files(places_).home_tried,
              (std::vector<std::string>{current().string(), talvoren().string()}));
    EXPECT_EQ(find_data_files(places_).home_file, (talvoren() / "HOMEQTH.DAT").string());
    // The current folder's HOMEQTH.DAT comes before it.
    write_file(current() / "HOMEQTH.DAT", "home");
    EXPECT_EQ(find_data_files(places_).folder, current().string());
    EXPECT_EQ(find_data_files(places_).home_tried, std::vector<std::string>{current().string()});
    // TALVOREN_HOME before both, whether it exists or not.
    places_.talvoren_home = elsewhere.string();
    EXPECT_EQ(find_data_files(places_).folder, elsewhere.string());
    EXPECT_EQ(find_data_files(places_).home_file, (elsewhere / "HOMEQTH.DAT").string());
    // Without TALVOREN_HOME and ~/TALVOREN: the current folder.
    places_.talvoren_home.clear();
    fs::remove(current() / "HOMEQTH.DAT");
    fs::remove_all(talvoren());
    EXPECT_EQ(find_data_files(places_).folder, current().string());
    places_.home.clear();
    EXPECT_EQ(find_data_files(places_).folder, current().string());
}

TEST_F(Places, LocationDatIsTheUserFoldersElseTheShippedOne) {
    places_.talvoren_home = current().string();
    DataFiles files = find_data_files(places_);
    EXPECT_EQ(files.location_file, "");
    EXPECT_EQ(files.location_tried,
              (std::vector<std::string>{current().string(), shipped().string()}));
    EXPECT_EQ(with_location_folders("no location.dat in this folder; the map shows none", files),
              "no location.dat in this folder (folders tried: " + current().string() + ", " +
                  shipped().string() + "); the map shows none");
    EXPECT_EQ(with_location_folders("no record in location.dat", files),
              "no record in location.dat");
    // ~/TALVOREN's is the user's only where it is the user's folder.
    write_file(talvoren() / "location.dat", "theirs");
    EXPECT_EQ(find_data_files(places_).location_file, "");
    write_file(shipped() / "location.dat", "shipped");
    EXPECT_EQ(find_data_files(places_).location_file, (shipped() / "location.dat").string());
    write_file(current() / "location.dat", "mine");
    EXPECT_EQ(find_data_files(places_).location_file, (current() / "location.dat").string());
}

// What lies where, and which copy is used.
struct Choice {
    const char* what;
    std::optional<std::string> user, talvoren, shipped, debian;  // cty.dat's text, or none
    const char* used;  // "user", "talvoren", "shipped", "debian", or "" for none
    CtyRead outcome;   // of the copy used
    std::optional<int> version;
    std::vector<const char*> passed;  // in the order told
};

void PrintTo(const Choice& c, std::ostream* os) {
    *os << c.what;
}

class CountryFileChoice : public Places, public ::testing::WithParamInterface<Choice> {};

TEST_P(CountryFileChoice, IsTheUsersElseTheNewestValidOne) {
    const Choice& c = GetParam();
    const fs::path user = dir_.path() / "user";
    fs::create_directories(user);
    places_.talvoren_home = user.string();
    const std::vector<std::pair<const char*, fs::path>> folders{
        {"user", user}, {"talvoren", talvoren()}, {"shipped", shipped()}, {"debian", debian()}};
    const std::optional<std::string>* texts[] = {&c.user, &c.talvoren, &c.shipped, &c.debian};
    for (std::size_t k = 0; k < folders.size(); ++k) {
        if (*texts[k]) {
            write_file(folders[k].second / "cty.dat", **texts[k]);
        }
    }
    const auto path_of = [&folders](const std::string& name) {
        for (const auto& [n, folder] : folders) {
            if (name == n) {
                return (folder / "cty.dat").string();
            }
        }
        return std::string();
    };

    const CountryFile country = load_country_file(find_data_files(places_));
    EXPECT_EQ(country.path, path_of(c.used));
    EXPECT_EQ(country.version, c.version);
    EXPECT_EQ(country.outcome, c.outcome);
    EXPECT_EQ(country.table.has_value(), c.outcome == CtyRead::read);
    EXPECT_EQ(country.folder,
              c.used[0] == '\0' ? "" : fs::path(path_of(c.used)).parent_path().string());
    std::vector<std::string> passed, wanted;
    for (const CtyCopy& copy : country.passed) {
        passed.push_back(copy.path);
    }
    for (const char* name : c.passed) {
        wanted.push_back(path_of(name));
    }
    EXPECT_EQ(passed, wanted);
}

const Choice kChoices[] = {
    {"the user's folder's, older than the shipped one, is still used",
     dated("20220101"),
     dated("20240101"),
     dated("20230502"),
     std::nullopt,
     "user",
     CtyRead::read,
     20220101,
     {}},
    {"the user's folder's without a version",
     country_file(""),
     std::nullopt,
     dated("20230502"),
     std::nullopt,
     "user",
     CtyRead::read,
     std::nullopt,
     {}},
    {"a damaged one in the user's folder is not passed over",
     damaged("20250101"),
     dated("20240101"),
     dated("20230502"),
     std::nullopt,
     "user",
     CtyRead::damaged,
     20250101,
     {}},
    {"none there: the newest of the others",
     std::nullopt,
     dated("20220101"),
     dated("20230502"),
     dated("20240101"),
     "debian",
     CtyRead::read,
     20240101,
     {}},
    {"equal dates: ~/TALVOREN's",
     std::nullopt,
     dated("20230502"),
     dated("20230502"),
     dated("20230502"),
     "talvoren",
     CtyRead::read,
     20230502,
     {}},
    {"equal dates: the shipped one before Debian's",
     std::nullopt,
     std::nullopt,
     dated("20230502"),
     dated("20230502"),
     "shipped",
     CtyRead::read,
     20230502,
     {}},
    {"a copy without a version is the oldest",
     std::nullopt,
     country_file(""),
     dated("20010101"),
     std::nullopt,
     "shipped",
     CtyRead::read,
     20010101,
     {}},
    {"copies without a version: the first",
     std::nullopt,
     country_file(""),
     country_file(""),
     std::nullopt,
     "talvoren",
     CtyRead::read,
     std::nullopt,
     {}},
    {"two version lines: the first counts",
     std::nullopt,
     dated("20230502"),
     country_file("=VER20200101,=VER20250101,"),
     std::nullopt,
     "talvoren",
     CtyRead::read,
     20230502,
     {}},
    {"a malformed date counts as none",
     std::nullopt,
     dated("20230502"),
     country_file("=VER20251340,"),
     std::nullopt,
     "talvoren",
     CtyRead::read,
     20230502,
     {}},
    {"=VERSION alone is no date",
     std::nullopt,
     std::nullopt,
     country_file("=VERSION,"),
     dated("19990101"),
     "debian",
     CtyRead::read,
     19990101,
     {}},
    {"a future date is the newest",
     std::nullopt,
     dated("20230502"),
     dated("20991231"),
     std::nullopt,
     "shipped",
     CtyRead::read,
     20991231,
     {}},
    {"a damaged newer copy is passed over",
     std::nullopt,
     dated("20230502"),
     damaged("20250101"),
     dated("20220101"),
     "talvoren",
     CtyRead::read,
     20230502,
     {"shipped"}},
    {"every copy damaged",
     std::nullopt,
     damaged("20230502"),
     damaged("20250101"),
     std::nullopt,
     "",
     CtyRead::missing,
     std::nullopt,
     {"shipped", "talvoren"}},
    {"none anywhere",
     std::nullopt,
     std::nullopt,
     std::nullopt,
     std::nullopt,
     "",
     CtyRead::missing,
     std::nullopt,
     {}},
};

INSTANTIATE_TEST_SUITE_P(Copies, CountryFileChoice, ::testing::ValuesIn(kChoices));

TEST_F(Places, ACopyThatCannotBeOpenedIsLeftOutUnsaid) {
    places_.talvoren_home = current().string();
    fs::create_directory(talvoren() / "cty.dat");
    write_file(shipped() / "cty.dat", dated("20230502"));
    const CountryFile country = load_country_file(find_data_files(places_));
    EXPECT_EQ(country.path, (shipped() / "cty.dat").string());
    EXPECT_TRUE(country.passed.empty());
    // In the user's folder it is the one used, and cannot be read, as in the program.
    fs::create_directory(current() / "cty.dat");
    const CountryFile own = load_country_file(find_data_files(places_));
    EXPECT_EQ(own.outcome, CtyRead::unreadable);
    EXPECT_EQ(country_file_text(own), "cty.dat unreadable (" + current().string() + ")");
}

TEST_F(Places, TheCopyUsedIsNamed) {
    places_.talvoren_home = current().string();
    const DataFiles files = find_data_files(places_);
    EXPECT_EQ(country_file_text(load_country_file(files)),
              "no cty.dat (folders tried: " + current().string() + ", " + talvoren().string() +
                  ", " + shipped().string() + ", " + debian().string() + ")");
    write_file(shipped() / "cty.dat", damaged("20250101"));
    const CountryFile none = load_country_file(files);
    ASSERT_EQ(none.passed.size(), 1u);
    EXPECT_EQ(passed_copy_text(none.passed[0]),
              (shipped() / "cty.dat").string() + " (2025-01-01) is damaged (line 1: " +
                  none.passed[0].error.what + ") and passed over");
    write_file(talvoren() / "cty.dat", country_file(""));
    EXPECT_EQ(country_file_text(load_country_file(files)),
              "cty.dat without a version (" + talvoren().string() + ")");
    write_file(current() / "cty.dat", dated("20230502"));
    EXPECT_EQ(country_file_text(load_country_file(files)),
              "cty.dat 2023-05-02 (" + current().string() + ")");
    write_file(current() / "cty.dat", damaged("20230502"));
    const CountryFile own = load_country_file(files);
    EXPECT_EQ(country_file_text(own),
              "cty.dat damaged, line 1: " + own.error.what + " (" + current().string() + ")");
}

// TALVOREN_SHIPPED_DATA=off leaves the shipped copies and Debian's out, for tests that must not
// see them.
TEST(DataPlacesFromEnvironment, ShippedCopiesCanBeTurnedOff) {
    const char* before = std::getenv("TALVOREN_SHIPPED_DATA");
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::unsetenv("TALVOREN_SHIPPED_DATA");
    const DataPlaces on = data_places_from_environment();
    ::setenv("TALVOREN_SHIPPED_DATA", "off", 1);
    const DataPlaces off = data_places_from_environment();
    if (saved) {
        ::setenv("TALVOREN_SHIPPED_DATA", saved->c_str(), 1);
    } else {
        ::unsetenv("TALVOREN_SHIPPED_DATA");
    }
    // This test program lies in the build folder, with no share/talvoren beside it.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    ASSERT_EQ(on.shipped.size(), 1u);
    EXPECT_EQ(on.shipped[0], program.parent_path().string());
    EXPECT_EQ(on.debian_cty, "/usr/share/hamradio-files/cty.dat");
    EXPECT_TRUE(off.shipped.empty());
    EXPECT_EQ(off.debian_cty, "");
    EXPECT_EQ(off.current, fs::current_path().string());
}

}  // namespace
