// A folder only this user can enter, made under a temporary directory with a
// name nobody else can have chosen, and removed with everything in it when the
// object goes. The decrypted firmware text passes through a file in such a
// folder, so no other user can read it or plant a link where it is written.
#pragma once

#include <filesystem>
#include <optional>

namespace servoprog::firmware {

class PrivateTempDir {
public:
    // Makes the folder under `parent` (the user's temporary directory when
    // empty). ok() is false when it could not be made.
    explicit PrivateTempDir(const std::filesystem::path& parent = {});
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

    // Creates the empty file `name` in the folder, readable and writable by the
    // user alone; fails if anything (a file, a link) already has that name.
    // Returns its path, or nullopt.
    std::optional<std::filesystem::path> createPrivateFile(const std::filesystem::path& name) const;

    // The user's temporary directory.
    static std::filesystem::path userTempDirectory();

private:
    std::filesystem::path path_;
};

}  // namespace servoprog::firmware
