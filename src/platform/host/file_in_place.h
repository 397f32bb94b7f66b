// A regular file rewritten in place, where no new file may be made beside it.
#pragma once

#include <string>

namespace platform {

// Writes `content` over the file open read-write (or write-only) on `fd`, but only once it is
// known to fit: within the file-size limit and with its length reserved on the disk where the
// file system can reserve. If writing fails all the same, what it overwrote goes back (the
// space is the file's already), where the old bytes could be read. Only a crash in the middle
// can leave a mix. False with errno on a failure.
bool overwrite_in_place(int fd, const std::string& content);

}  // namespace platform
