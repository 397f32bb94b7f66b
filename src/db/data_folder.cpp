#include "db/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <array>
#include <cstdlib>
#include <string_view>

#include "db/cty_version.h"
#include "db/home_station.h"

namespace {

constexpr const char* kLocationFile = "location.dat";
constexpr const char* kCountryFile = "cty.dat";
constexpr const char* kUserFolder = "TALVOREN";
constexpr const char* kDebianCountryFile = "/usr/share/hamradio-files/cty.dat";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Plain system calls: a run of talvoren-qrb is about a millisecond, and the first use of
// std::filesystem alone costs a twentieth of it.
std::string in_folder(const std::string& folder, const char* name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string user_folder_of_home(const std::string& home) {
    return home.empty() ? std::string() : in_folder(home, kUserFolder);
}

struct Candidate {
    std::string path;
    std::string text;
    std::optional<int> version;
    CtyRead outcome;
    CtyError error;
};

// The folder a path names its file in: "" for a bare name, "/" for one at the root.
std::string parent_of(const std::string& path) {
    std::size_t end = path.find_last_of('/');
    if (end == std::string::npos) {
        return {};
    }
    while (end > 0 && path[end - 1] == '/') {
        --end;
    }
    return end == 0 ? "/" : path.substr(0, end);
}

}  // namespace

DataPlaces data_places_from_environment() {
    DataPlaces places;
    places.talvoren_home = variable("TALVOREN_HOME");
    places.home = variable("HOME");
    std::array<char, 4096> buffer{};
    places.current =
        ::getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data()) : ".";
    if (variable("TALVOREN_SHIPPED_DATA") == "off") {
        return places;
    }
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length > 0 && static_cast<std::size_t>(length) < buffer.size()) {
        // Installed, the command lies in /usr/bin beside /usr/share/talvoren; else in the
        // distribution folder, beside its data.
        const std::string folder =
            parent_of(std::string(buffer.data(), static_cast<std::size_t>(length)));
        const std::string above = parent_of(folder);
        const std::string package = in_folder(above.empty() ? "/" : above, "share/talvoren");
        places.shipped.push_back(is_folder(package) ? package : folder);
    }
    places.debian_cty = kDebianCountryFile;
    return places;
}

DataFiles find_data_files(const DataPlaces& places) {
    DataFiles files;
    files.places = places;
    const std::string talvoren = user_folder_of_home(places.home);
    if (!places.talvoren_home.empty()) {
        files.folder = places.talvoren_home;
        files.home_tried = {places.talvoren_home};
    } else if (exists(in_folder(places.current, kHomeFile))) {
        files.folder = places.current;
        files.home_tried = {places.current};
    } else if (!talvoren.empty() && is_folder(talvoren)) {
        files.folder = talvoren;
        files.home_tried = {places.current, talvoren};
    } else {
        files.folder = places.current;
        files.home_tried = {places.current};
    }
    files.home_file = in_folder(files.folder, kHomeFile);

    files.location_tried.push_back(files.folder);
    for (const std::string& shipped : places.shipped) {
        files.location_tried.push_back(shipped);
    }
    for (const std::string& folder : files.location_tried) {
        if (exists(in_folder(folder, kLocationFile))) {
            files.location_file = in_folder(folder, kLocationFile);
            break;
        }
    }
    return files;
}

DataFiles find_data_files() {
    return find_data_files(data_places_from_environment());
}

CountryFile load_country_file(const DataFiles& files) {
    CountryFile country{};
    country.outcome = CtyRead::missing;
    const auto use = [&country](Candidate& c) {
        country.path = c.path;
        country.folder = parent_of(c.path);
        country.version = c.version;
        country.outcome = c.outcome;
        country.error = c.error;
        if (c.outcome == CtyRead::read) {
            country.table = parse_cty_in_place(std::move(c.text), &country.error);
            if (!country.table) {
                country.outcome = CtyRead::damaged;
            }
        }
    };
    const auto read = [](const std::string& path) {
        Candidate c{path, {}, std::nullopt, CtyRead::missing, {}};
        c.outcome = read_cty_text(path.c_str(), c.text, &c.error);
        if (c.outcome == CtyRead::read) {
            c.version = cty_version(c.text);
        }
        return c;
    };

    // The user's own copy is used whatever its date, as the program uses its folder's.
    Candidate own = read(in_folder(files.folder, kCountryFile));
    if (own.outcome != CtyRead::missing) {
        use(own);
        return country;
    }
    std::vector<std::string> looked{own.path};

    std::vector<std::string> others;
    const std::string talvoren = user_folder_of_home(files.places.home);
    if (!talvoren.empty()) {
        others.push_back(in_folder(talvoren, kCountryFile));
    }
    for (const std::string& shipped : files.places.shipped) {
        others.push_back(in_folder(shipped, kCountryFile));
    }
    if (!files.places.debian_cty.empty()) {
        others.push_back(files.places.debian_cty);
    }
    std::vector<Candidate> found;
    for (const std::string& path : others) {
        if (std::find(looked.begin(), looked.end(), path) != looked.end()) {
            continue;
        }
        looked.push_back(path);
        // One that cannot be opened (in a folder closed to this user, say) may be of any
        // date, so it is not said to be passed over.
        Candidate c = read(path);
        if (c.outcome != CtyRead::missing && c.outcome != CtyRead::unreadable) {
            found.push_back(std::move(c));
        }
    }
    // Newest first; on equal dates, and among copies without one, in the order above.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.version.value_or(-1) > b.version.value_or(-1);
    });
    for (Candidate& c : found) {
        use(c);
        if (country.table) {
            return country;
        }
        country.passed.push_back({c.path, c.version, country.error});
    }
    // None of them can be used.
    for (const std::string& path : looked) {
        country.tried.push_back(parent_of(path));
    }
    country.path.clear();
    country.folder.clear();
    country.version.reset();
    country.outcome = CtyRead::missing;
    country.error = {};
    return country;
}

std::string folder_list(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) {
        text += (text.empty() ? "" : ", ") + folder;
    }
    return text;
}

std::string country_file_text(const CountryFile& country) {
    const std::string where = " (" + country.folder + ")";
    switch (country.outcome) {
        case CtyRead::read:
            return country.version ? "cty.dat " + cty_version_text(*country.version) + where
                                   : "cty.dat without a version" + where;
        case CtyRead::damaged:
            return "cty.dat damaged, line " + std::to_string(country.error.line) + ": " +
                   country.error.what + where;
        case CtyRead::unreadable:
            return "cty.dat unreadable" + where;
        case CtyRead::missing:
            break;
    }
    return "no cty.dat (folders tried: " + folder_list(country.tried) + ")";
}

std::string passed_copy_text(const CtyCopy& copy) {
    return copy.path + (copy.version ? " (" + cty_version_text(*copy.version) + ")" : "") +
           " is damaged (line " + std::to_string(copy.error.line) + ": " + copy.error.what +
           ") and passed over";
}

std::string with_location_folders(const std::string& text, const DataFiles& files) {
    constexpr std::string_view kNone = "no location.dat in this folder";
    if (!text.starts_with(kNone)) {
        return text;
    }
    return std::string(kNone) + " (folders tried: " + folder_list(files.location_tried) + ")" +
           text.substr(kNone.size());
}
