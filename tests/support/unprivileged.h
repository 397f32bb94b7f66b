// For the child of a death test: from here on the process has no privilege over files it does
// not own, as a user's copy of the program has. A root test run becomes "nobody"; the folder
// must then be open to everyone (open_folder_to_everyone) for it to make files there.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

inline constexpr uid_t kNobody = 65534;

inline void drop_privileges() {
    if (geteuid() != 0) {
        return;
    }
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        std::abort();
    }
}

inline void open_folder_to_everyone() {
    if (chmod(".", 0777) != 0) {
        std::abort();
    }
}

}  // namespace testing_support
