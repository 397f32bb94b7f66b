// The rewrite of a user's file: the new content goes to a temporary made exclusively beside
// the file, so no other writer and no link planted there is ever shared, and replaces the file
// by a rename once it is complete and on disk. After a crash at any point the name holds the
// old file or the new one, whole.
//
// What the file is decides how it is replaced:
// - a regular file: the new one takes its mode, and its owner where the process may set it;
// - a symbolic link to a regular file: the link's target is replaced, and the link stays;
// - a file with several hard links: only this name gets the new content, the other names
//   keep the previous one;
// - anything else (a device, a pipe, a dangling link) or a file in a folder where no temporary
//   may be made: written in place, as a plain open for writing would.
// A file that an open for writing refuses is not touched.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

class FileRewrite {
  public:
    explicit FileRewrite(const char* path);
    // An unfinished rewrite is abandoned: its temporary is removed.
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // False when the file cannot be opened for writing, or no new file can be made for it;
    // nothing has changed then.
    bool ready() const { return fd_ >= 0; }
    bool in_place() const { return temporary_.empty(); }

    // Appends to the new content; false when not all of it was written.
    bool write(const void* data, std::size_t bytes);
    // Keeps only the first `bytes` of the new content.
    void truncate(off_t bytes);
    // Flushes and syncs the new content, closes it, renames it over the file and syncs the
    // folder. `written` says whether the writes before succeeded. On failure the temporary
    // is removed; the result tells whether the new content took the file's place.
    bool commit(bool written);
    // Removes the file that was to be replaced (a link's target), where it is a regular file.
    void remove_target();

  private:
    bool close_file();

    int fd_ = -1;
    std::string target_;     // the name the new content takes
    std::string temporary_;  // empty when written in place
    bool regular_ = false;   // the target is a regular file
};

// Writes all the bytes, however many calls it takes; false on a failure.
bool write_all(int fd, const void* data, std::size_t bytes);

// Syncs the folder that holds `path`, so a rename in it survives a power loss.
void sync_folder_of(const std::string& path);

// Removes the temporaries of `name` that a rewrite cut off by a crash left in the current
// folder. Only while this process holds the folder's lock.
void remove_stale_temporaries(const char* name);

}  // namespace platform
