// The platform side of the private temporary folder: mkdtemp and an exclusive
// open on POSIX, a freshly created uniquely named folder and CREATE_NEW on
// Windows. The only file of the firmware module that calls the platform.
#include "core/firmware/PrivateTempDir.h"

#include <cstdint>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace servoprog::firmware {
namespace {

constexpr const char* kFolderPrefix = "servoprog-";

#ifdef _WIN32
std::filesystem::path makeFolder(const std::filesystem::path& parent) {
    std::random_device seed;
    std::mt19937_64 rng((std::uint64_t{seed()} << 32) ^ seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = parent / (std::string(kFolderPrefix) + std::to_string(rng()));
        // Fails when the name exists, so an existing folder or link is never taken over.
        if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return {};
}

bool makeFile(const std::filesystem::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}
#else
std::filesystem::path makeFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / (std::string(kFolderPrefix) + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name it picks and that
    // did not exist.
    if (mkdtemp(buffer.data()) == nullptr) return {};
    return std::filesystem::path(buffer.data());
}

bool makeFile(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    close(fd);
    return true;
}
#endif

}  // namespace

std::filesystem::path PrivateTempDir::userTempDirectory() {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path() : dir;
}

PrivateTempDir::PrivateTempDir(const std::filesystem::path& parent) {
    const auto base = parent.empty() ? userTempDirectory() : parent;
    if (!base.empty()) path_ = makeFolder(base);
}

PrivateTempDir::~PrivateTempDir() {
    if (path_.empty()) return;
    // Nobody else can enter the folder, so everything in it is ours;
    // remove_all removes links themselves, never what they point to.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::optional<std::filesystem::path> PrivateTempDir::createPrivateFile(const std::filesystem::path& name) const {
    if (path_.empty()) return std::nullopt;
    auto file = path_ / name;
    if (!makeFile(file)) return std::nullopt;
    return file;
}

}  // namespace servoprog::firmware
