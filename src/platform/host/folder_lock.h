// One copy of the program per folder: an advisory lock on the current folder's own
// descriptor, held until the process ends in whatever way (a crash included). It leaves no
// file behind.
#pragma once

namespace platform {

enum class FolderLock {
    held,         // this process holds it now
    busy,         // another process holds it
    unavailable,  // the folder or the system offers no lock; nobody is kept out
};

FolderLock lock_working_folder();

}  // namespace platform
