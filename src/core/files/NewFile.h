// Platform file: creating a file that must not exist yet, and seeing it
// safely onto the disk when it is to replace another.
#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace servoprog::files {

// Creates `path` as a new, empty file open for binary writing. Returns nullptr
// when the name is taken (an existing file is never opened, whoever made it)
// or the folder refuses. C11's fopen(..., "wbx") does this on glibc, but the
// Windows C runtime that MinGW programs use ignores the "x".
std::FILE* createNewFile(const std::filesystem::path& path);

// Gives the new file `file` the owner and group of the file `original`, so
// that replacing a file does not hand it to another user. False when this
// user may not (only root can give a file away). Nothing to do on Windows.
bool takeOwnerOf(std::FILE* file, const std::filesystem::path& original);

// Pushes what was written to `file`, or to the file at a path that someone
// else wrote and closed, from the caches onto the disk (fsync).
std::error_code flushToDisk(std::FILE* file);
std::error_code flushToDisk(const std::filesystem::path& file);

// Makes the names in `folder` durable, after a rename there. A file system
// that cannot sync a folder counts as done.
std::error_code flushFolderToDisk(const std::filesystem::path& folder);

// From now on a write past the process's file-size limit (ulimit -f) fails
// with EFBIG, which the writer reports, instead of SIGXFSZ ending the process
// half-way with its temporary file left behind. Called once at start-up.
void letWritesFailAtTheFileSizeLimit();

}  // namespace servoprog::files
