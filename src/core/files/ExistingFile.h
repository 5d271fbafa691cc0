// Platform file: looking at and opening files that are there already.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "core/files/FileKind.h"

namespace servoprog::files {

// What `path` names now, symbolic links followed.
FileKind kindOf(const std::filesystem::path& path);

struct OpenedFile {
    std::FILE* file = nullptr;  // null when refused or when the open failed
    FileKind kind = FileKind::Missing;
    std::uintmax_t size = 0;  // of a regular file
};

// Opens an existing regular file for binary reading, and nothing else. The
// kind is looked at before the open, because opening a device can act on it
// (a terminal waits for a line, a tape rewinds). The open itself does not wait
// (O_NONBLOCK), and the open file is looked at again, so a FIFO put in the
// file's place in between is refused instead of waited on.
OpenedFile openRegularFile(const std::filesystem::path& path);

// Whether this process may write the existing file `path`. The effective
// user's rights decide, as they do for an open: root may write a file whose
// permission bits say read-only, as the shell's > lets it.
bool mayWrite(const std::filesystem::path& path);

// How many names (hard links) the existing file `path` has; 0 when that
// cannot be told. (The C runtime on Windows always says 1.)
std::uintmax_t linkCount(const std::filesystem::path& path);

// Whether `path` is the file this process has as its standard output or
// standard error (as /dev/stdout is, when the output goes to a file).
bool isStandardStream(const std::filesystem::path& path);

}  // namespace servoprog::files
