#include "platform/host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FolderLock lock_working_folder() {
    // Kept open for the rest of the process: closing it would release the lock.
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return FolderLock::unavailable;
    }
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
        return FolderLock::held;
    }
    const bool busy = errno == EWOULDBLOCK;
    ::close(folder);
    return busy ? FolderLock::busy : FolderLock::unavailable;
}

}  // namespace platform
