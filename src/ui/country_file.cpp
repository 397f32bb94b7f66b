#include "ui/country_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "db/cty.h"
#include "db/cty_file.h"
#include "db/prefix_record.h"
#include "platform/screen.h"
#include "ui/state.h"

namespace {

constexpr const char* kCountryFile = "cty.dat";

// Which file the table was read from, so an unchanged one is not read again.
struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::optional<FileStamp> country_file_stamp;
std::optional<CtyTable> country_file;

void report(const std::string& status) {
    platform::set_title_status(platform::TitlePart::country_file, status);
}

}  // namespace

void look_for_country_file() {
    struct stat st {};
    if (stat(kCountryFile, &st) != 0) {
        if (country_file_stamp) {
            country_file_stamp.reset();
            country_file.reset();
            report("");
        }
        return;
    }
    const FileStamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    if (country_file_stamp == stamp) {
        return;
    }
    country_file_stamp = stamp;
    CtyError error{};
    const CtyRead outcome = read_cty_file(kCountryFile, country_file, &error);
    if (outcome == CtyRead::missing || outcome == CtyRead::unreadable) {
        report("cty.dat unreadable, full callsigns off");
        return;
    }
    if (outcome == CtyRead::damaged) {
        char status[96];
        std::snprintf(status, sizeof status, "cty.dat damaged (line %d), full callsigns off",
                      error.line);
        report(status);
        return;
    }
    report("");
}

std::int16_t country_file_record() {
    look_for_country_file();
    if (!country_file) {
        return -1;
    }
    const auto call = cty_find_call(*country_file, input.data());
    if (!call) {
        return -1;
    }
    return prefix_record(*country_file, *call, destination.data(),
                         std::clamp<int>(records, 0, kMaxRecords));
}
