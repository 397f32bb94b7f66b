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
//   may be made: written in place, as a plain open for writing would. A regular file is then
//   only touched once the new content is complete and known to fit (its length reserved on
//   the disk, within the file-size limit); should the writing fail all the same, the old
//   bytes are written back.
// A file that an open for writing refuses is not touched.
//
// A command's output (Mode::output) is never written in place where it is a regular file, a
// dangling link's target included: a folder that refuses the temporary refuses the rewrite.
// Its temporary has no name until it is complete (O_TMPFILE), so that no signal, SIGKILL
// included, leaves a piece of it; it is named only for the rename, with the catchable signals
// held. Where the file system has no unnamed files, the named temporary is removed on SIGINT,
// SIGTERM and SIGHUP. A temporary that a SIGKILL left behind is removed by the next rewrite of
// the same output; one that a living rewrite holds is kept.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

class FileRewrite {
  public:
    enum class Mode {
        data_file,  // the program's own files, whose stale temporaries the next start clears
        output,     // a command's output
    };

    explicit FileRewrite(const char* path, Mode mode = Mode::data_file);
    // An unfinished rewrite is abandoned: its temporary is removed.
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // False when the file cannot be opened for writing, or no new file can be made for it;
    // nothing has changed then, and errno says why.
    bool ready() const { return fd_ >= 0; }
    bool in_place() const { return kind_ == Kind::in_place; }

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
    enum class Kind {
        in_place,  // a device or pipe, written as it comes; or a regular file, kept in pending_
        named,     // a temporary called temporary_
        unnamed,   // a temporary without a name yet
    };

    bool begin_temporary(mode_t mode);
    void begin_in_place(int fd, const char* path);
    bool replace_target(bool ready);
    bool name_unnamed();
    bool close_file();

    int fd_ = -1;
    Mode mode_;
    Kind kind_ = Kind::in_place;
    std::string target_;       // the name the new content takes
    std::string temporary_;    // the named temporary, while there is one
    std::string pending_;      // the new content of a regular file written in place
    bool regular_ = false;     // the target is a regular file
    bool on_signals_ = false;  // a signal removes temporary_
};

// Writes all the bytes, however many calls it takes; false on a failure.
bool write_all(int fd, const void* data, std::size_t bytes);

// Syncs the folder that holds `path`, so a rename in it survives a power loss.
void sync_folder_of(const std::string& path);

// Removes the temporaries of `name` that a rewrite cut off by a crash left in the current
// folder. Only while this process holds the folder's lock.
void remove_stale_temporaries(const char* name);

}  // namespace platform
