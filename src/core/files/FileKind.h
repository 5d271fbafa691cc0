// What a file name stands for, as the file commands tell it apart.
#pragma once

#include <string_view>

namespace servoprog::files {

enum class FileKind {
    Missing,  // nothing there, or nothing this user can look at
    Regular,
    Folder,
    Fifo,
    Device,  // character or block device
    Socket,
    Other,
};

// The kind in words, to follow "it is" in a message: "a named pipe (FIFO)".
constexpr std::string_view kindInWords(FileKind kind) {
    constexpr std::string_view words[] = {
        "missing", "a regular file", "a folder", "a named pipe (FIFO)", "a device", "a socket", "a special file",
    };
    return words[static_cast<int>(kind)];
}

}  // namespace servoprog::files
