// Terminfo's 24-bit colour flags, read from the compiled entry itself: the file format of
// term(5), ncurses' extended section included (where Tc and RGB live).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/file_handle.h"
#include "platform/terminal/terminal_colors.h"

namespace platform::terminal {
namespace {

constexpr int kMagic16 = 0432;   // numbers as 16-bit values
constexpr int kMagic32 = 01036;  // numbers as 32-bit values
// Entries are a few kilobytes; a larger file is no entry.
constexpr std::size_t kMaxEntryBytes = 65536;

// Reads little-endian 16-bit values (terminfo's layout whatever the host) and checks every
// read against the end.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    // A signed value of `size` bytes (2 or 4).
    std::int32_t number(std::size_t size) {
        const std::string_view part = take(size);
        if (part.size() != size) {
            return 0;
        }
        std::uint32_t value = 0;
        for (std::size_t i = size; i-- > 0;) {
            value = (value << 8) | static_cast<std::uint8_t>(part[i]);
        }
        return size == 2 ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(value);
    }
    int u16() { return number(2); }
    std::string_view take(std::size_t n) {
        if (n > bytes_.size() - std::min(at_, bytes_.size())) {
            ok_ = false;
            return {};
        }
        const std::string_view part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    void align() {
        if (at_ % 2 != 0) {
            take(1);
        }
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

bool is_direct_name(std::string_view name) {
    return name == "Tc" || name == "RGB";
}

}  // namespace

TerminfoColors parse_terminfo(std::string_view compiled) {
    TerminfoColors result;
    Reader in(compiled);
    const int magic = in.u16();
    const int name_size = in.u16();
    const int bool_count = in.u16();
    const int num_count = in.u16();
    const int str_count = in.u16();
    const int table_size = in.u16();
    if (!in.ok() || (magic != kMagic16 && magic != kMagic32) || name_size < 0 || bool_count < 0 ||
        num_count < 0 || str_count < 0 || table_size < 0) {
        return result;
    }
    const std::size_t number_size = magic == kMagic32 ? 4 : 2;
    in.take(static_cast<std::size_t>(name_size) + static_cast<std::size_t>(bool_count));
    in.align();
    in.take(static_cast<std::size_t>(num_count) * number_size);
    in.take(static_cast<std::size_t>(str_count) * 2 + static_cast<std::size_t>(table_size));
    in.align();
    // The extended section: counts, values, then the capabilities' names at the end of its
    // string table, booleans first.
    const int ext_bools = in.u16();
    const int ext_nums = in.u16();
    const int ext_strs = in.u16();
    in.u16();  // the string table's item count
    const int ext_table_size = in.u16();
    if (!in.ok() || ext_bools < 0 || ext_nums < 0 || ext_strs < 0 || ext_table_size < 0) {
        return result;
    }
    const std::string_view bools = in.take(static_cast<std::size_t>(ext_bools));
    in.align();
    std::vector<bool> nums_set;
    for (int i = 0; i < ext_nums; ++i) {
        nums_set.push_back(in.number(number_size) >= 0);
    }
    std::vector<bool> strs_set;
    for (int i = 0; i < ext_strs; ++i) {
        strs_set.push_back(in.u16() >= 0);
    }
    const auto name_count = static_cast<std::size_t>(ext_bools + ext_nums + ext_strs);
    in.take(name_count * 2);  // the names' offsets: the names are read from the end instead
    const std::string_view table = in.take(static_cast<std::size_t>(ext_table_size));
    if (!in.ok()) {
        return result;
    }
    std::vector<std::string_view> strings;
    for (std::size_t start = 0; start < table.size();) {
        const std::size_t end = table.find('\0', start);
        if (end == std::string_view::npos) {
            break;
        }
        strings.push_back(table.substr(start, end - start));
        start = end + 1;
    }
    if (strings.size() < name_count) {
        return result;
    }
    const std::size_t first_name = strings.size() - name_count;
    for (std::size_t k = 0; k < name_count; ++k) {
        const std::string_view name = strings[first_name + k];
        const auto b = static_cast<std::size_t>(ext_bools);
        const auto n = static_cast<std::size_t>(ext_nums);
        const bool set = k < b ? bools[k] == 1 : k < b + n ? nums_set[k - b] : strs_set[k - b - n];
        result.direct = result.direct || (set && is_direct_name(name));
    }
    return result;
}

TerminfoColors terminfo_colors(const char* term) {
    const std::string name = term != nullptr ? term : "";
    // A name is one file name: never a path elsewhere.
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        return {};
    }
    // Where ncurses looks, in its order.
    std::vector<std::string> folders;
    if (const char* dir = std::getenv("TERMINFO"); dir != nullptr && *dir != '\0') {
        folders.emplace_back(dir);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::string(home) + "/.terminfo");
    }
    const std::array<const char*, 3> system = {"/etc/terminfo", "/lib/terminfo",
                                               "/usr/share/terminfo"};
    if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr) {
        const std::string_view list = dirs;
        for (std::size_t start = 0; start <= list.size();) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            if (end == start) {
                folders.insert(folders.end(), system.begin(), system.end());
            } else {
                folders.emplace_back(list.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    folders.insert(folders.end(), system.begin(), system.end());
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "%02x", static_cast<unsigned char>(name[0]));
    for (const std::string& folder : folders) {
        for (const std::string& sub : {std::string(1, name[0]), std::string(hex.data())}) {
            const FileHandle file = open_file((folder + "/" + sub + "/" + name).c_str(), "rb");
            if (!file) {
                continue;
            }
            std::string bytes(kMaxEntryBytes + 1, '\0');
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
            return bytes.size() > kMaxEntryBytes ? TerminfoColors{} : parse_terminfo(bytes);
        }
    }
    return {};
}

}  // namespace platform::terminal
