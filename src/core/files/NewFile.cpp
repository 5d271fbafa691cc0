// Platform file: O_EXCL creation, fchown, fsync and SIGXFSZ on POSIX;
// _O_EXCL creation and _commit on Windows.
#include "core/files/NewFile.h"

#include <cerrno>
#include <csignal>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace servoprog::files {

namespace {
// Wraps errno in the generic category; it must be called straight after the failing call, before
// anything else can change errno.
std::error_code lastError() { return {errno, std::generic_category()}; }
}  // namespace

std::FILE* createNewFile(const std::filesystem::path& path) {
#ifdef _WIN32
    // The wide-character path, so names outside the ANSI code page work too.
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    // When the stream cannot be made, the descriptor is closed so it does not leak, and nullptr is
    // returned.
    if (file == nullptr) _close(fd);
#else
    // O_CREAT with O_EXCL fails when the name exists, also as a symbolic link; 0666 is narrowed by
    // the umask, and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
#endif
    return file;
}

bool takeOwnerOf(std::FILE* file, const std::filesystem::path& original) {
#ifdef _WIN32
    (void)file;
    (void)original;
    return true;
#else
    struct stat wanted{};
    struct stat now{};
    // stat follows links; false when either file cannot be looked at.
    if (::stat(original.c_str(), &wanted) != 0 || ::fstat(::fileno(file), &now) != 0) return false;
    // When owner and group already match, no fchown is tried, so a user replacing their own file
    // needs no special right.
    if (now.st_uid == wanted.st_uid && now.st_gid == wanted.st_gid) return true;
    return ::fchown(::fileno(file), wanted.st_uid, wanted.st_gid) == 0;
#endif
}

std::error_code flushToDisk(std::FILE* file) {
    // fflush moves the stream's buffer to the system first; the sync that follows would miss bytes
    // still held in the buffer.
    if (std::fflush(file) != 0) return lastError();
#ifdef _WIN32
    if (_commit(_fileno(file)) != 0) return lastError();
#else
    if (::fsync(::fileno(file)) != 0) return lastError();
#endif
    return {};
}

std::error_code flushToDisk(const std::filesystem::path& file) {
#ifdef _WIN32
    const int fd = _wopen(file.c_str(), _O_RDWR | _O_BINARY);  // _commit needs write access
    if (fd < 0) return lastError();
    std::error_code result;
    if (_commit(fd) != 0) result = lastError();
    _close(fd);
#else
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code result;
    if (::fsync(fd) != 0) result = lastError();
    ::close(fd);
#endif
    return result;
}

std::error_code flushFolderToDisk(const std::filesystem::path& folder) {
#ifdef _WIN32
    (void)folder;  // NTFS keeps its names in its own journal
    return {};
#else
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code result;
    // errno is read before close can change it; EINVAL and ENOTSUP mean the file system cannot
    // sync a folder.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) result = lastError();
    ::close(fd);
    return result;
#endif
}

void letWritesFailAtTheFileSizeLimit() {
#ifndef _WIN32
    // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace servoprog::files
