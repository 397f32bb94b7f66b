// A C stream that is closed when it goes out of scope, and the last step of every rewrite
// of a user's file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

inline FileHandle open_file(const char* path, const char* mode) {
    return FileHandle(std::fopen(path, mode));
}

// Finishes a new file written beside the one it replaces: flushes it to the disk, closes it
// (a close can report a delayed write error) and renames it over `path`. `written` says
// whether the writes before succeeded. On any failure the new file is removed and the old
// one stays as it was; the result tells which happened.
inline bool replace_file(FileHandle file, bool written, const char* new_path, const char* path) {
    bool ok = written && std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
    ok = std::fclose(file.release()) == 0 && ok;
    ok = ok && std::rename(new_path, path) == 0;
    if (!ok) {
        std::remove(new_path);
    }
    return ok;
}
