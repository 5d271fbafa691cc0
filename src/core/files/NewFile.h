// Platform file: creating a file that must not exist yet.
#pragma once

#include <cstdio>
#include <filesystem>

namespace servoprog::files {

// Creates `path` as a new, empty file open for binary writing. Returns nullptr
// when the name is taken (an existing file is never opened, whoever made it)
// or the folder refuses. C11's fopen(..., "wbx") does this on glibc, but the
// Windows C runtime that MinGW programs use ignores the "x".
std::FILE* createNewFile(const std::filesystem::path& path);

}  // namespace servoprog::files
