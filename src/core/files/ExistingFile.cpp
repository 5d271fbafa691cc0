// Platform file: stat, a non-blocking open and access() on POSIX; their
// wide-character counterparts and the file information of a handle on
// Windows.
#include "core/files/ExistingFile.h"

#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace servoprog::files {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Only the type bits under _S_IFMT are compared, so permission bits do not matter, and any type
// not listed counts as Other.
FileKind kindOfMode(unsigned mode) {
    switch (mode & _S_IFMT) {
    case _S_IFREG: return FileKind::Regular;
    case _S_IFDIR: return FileKind::Folder;
    case _S_IFCHR: return FileKind::Device;  // NUL, CON, COM1
    case _S_IFIFO: return FileKind::Fifo;
    default: return FileKind::Other;
    }
}
#else
FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}
#endif

}  // namespace

FileKind kindOf(const fs::path& path) {
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined gives type none or
    // not_found and so counts as Missing. Symbolic links are followed to their target.
    switch (fs::status(path, ec).type()) {
    case fs::file_type::none:
    case fs::file_type::not_found: return FileKind::Missing;
    case fs::file_type::regular: return FileKind::Regular;
    case fs::file_type::directory: return FileKind::Folder;
    case fs::file_type::fifo: return FileKind::Fifo;
    case fs::file_type::block:
    case fs::file_type::character: return FileKind::Device;
    case fs::file_type::socket: return FileKind::Socket;
    default: return FileKind::Other;
    }
}

OpenedFile openRegularFile(const fs::path& path) {
    OpenedFile opened;
    opened.kind = kindOf(path);
    if (opened.kind != FileKind::Regular) return opened;
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return opened;
    struct _stat64 st{};
    if (_fstat64(fd, &st) != 0) {
        _close(fd);
        return opened;
    }
    // The kind is taken again from the open descriptor because the path may have been replaced
    // between the status check and the open; only what was actually opened decides whether a
    // stream is made.
    opened.kind = kindOfMode(st.st_mode);
    opened.size = static_cast<std::uintmax_t>(st.st_size);
    if (opened.kind == FileKind::Regular) opened.file = _fdopen(fd, "rb");
    // Once _fdopen succeeds the stream owns the descriptor, so the descriptor is closed here only
    // when no stream was made.
    if (opened.file == nullptr) _close(fd);
#else
    // O_NONBLOCK keeps the open from waiting for a writer when a FIFO now stands at the path,
    // O_NOCTTY keeps a terminal from becoming the controlling terminal, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return opened;
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return opened;
    }
    opened.kind = kindOfMode(st.st_mode);
    // The size comes from the same fstat as the kind, so it describes the file that was opened.
    opened.size = static_cast<std::uintmax_t>(st.st_size);
    if (opened.kind == FileKind::Regular) {
        // Regular files ignore O_NONBLOCK; it is cleared all the same so the
        // stream reads as any other.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        opened.file = ::fdopen(fd, "rb");
    }
    if (opened.file == nullptr) ::close(fd);
#endif
    return opened;
}

bool mayWrite(const fs::path& path) {
#ifdef _WIN32
    return _waccess(path.c_str(), 2) == 0;
#else
    // AT_EACCESS checks with the effective user and group IDs rather than the real ones.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#endif
}

std::uintmax_t linkCount(const fs::path& path) {
#ifdef _WIN32
    // Opened for no access at all: only the file's information is read.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A path that cannot be opened, or whose information cannot be read, reports 0 links.
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known ? info.nNumberOfLinks : 0;
#else
    struct stat st{};
    // stat follows symbolic links, so this is the target's count.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_nlink) : 0;
#endif
}

bool isStandardStream(const fs::path& path) {
#ifdef _WIN32
    (void)path;  // the standard streams have no file names to reach them by
    return false;
#else
    struct stat named{};
    if (::stat(path.c_str(), &named) != 0) return false;
    // The path counts as a standard stream when it has the same device and inode as stdout or
    // stderr; stdin is not checked, and a stream whose fstat fails is skipped.
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream{};
        if (::fstat(fd, &stream) == 0 && stream.st_dev == named.st_dev && stream.st_ino == named.st_ino) return true;
    }
    return false;
#endif
}

}  // namespace servoprog::files
