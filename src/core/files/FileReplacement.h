// Replacing a file only once its new contents are whole and on the disk.
//
// The new contents go to a temporary file beside the target, which is
// flushed to the disk and then renamed over the target; the folder is
// flushed after the rename. Until the rename the old file is untouched, and
// every failure before it removes the temporary file again, so a failed save
// never destroys or truncates what was there.
//
// What may be replaced this way is decided before anything is written:
// - a symbolic link is followed, and the file it points to is replaced (the
//   temporary file goes beside that file), so the link stays a link;
// - anything but a regular file (a folder, a device, a FIFO, a socket) is
//   refused: renaming over it would put a file where the user had something
//   else, and a device or FIFO is no place for a whole file anyway;
// - the file this process writes its standard output or error to (reached
//   as /dev/stdout) is refused: the rename would leave the stream writing to
//   a file that no longer has a name;
// - a file that this user may not write is refused, although the folder
//   might let the rename through: the permission bits are the owner's say.
//   The same access check as an open's decides, so root may replace a
//   read-only file, as it may write into one;
// - the replacement gets the old file's owner, group and permission bits;
//   when this user cannot give it the owner and group (only root can give a
//   file away), the file is refused rather than taken over;
// - a file with more than one name (hard links) is refused. A rename would
//   split the names: the others would silently keep the old contents. Writing
//   the new contents into the shared file instead keeps the names together,
//   but a write that fails half-way (a full disk, a file-size limit) would
//   then damage the file under every name, and the old file must survive
//   every failure. Refusing loses nothing; the user can save under a new name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/files/FileKind.h"

namespace servoprog::files {

enum class ReplaceResult {
    Ok,
    NotAFile,       // the target is a folder, device, FIFO or socket
    OpenStream,     // the target is this process's standard output or error
    MayNotWrite,    // the target exists and this user may not write it
    OwnerNotKept,   // the replacement could not be given the target's owner and group
    SharedByLinks,  // the target has other names (hard links)
    CannotCreate,   // no file could be created beside the target
    CannotWrite,    // writing, flushing or renaming failed; the old file is intact
};

// A new, empty file under a fresh name in `folder`, derived from `name`; the
// file is null when the folder takes no new file.
struct TemporaryFile {
    std::FILE* file = nullptr;
    std::filesystem::path path;
};
TemporaryFile createTemporaryFile(const std::filesystem::path& folder, const std::filesystem::path& name);

class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path target);
    ~FileReplacement();  // removes the temporary file unless committed
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Checks the target and creates the temporary file beside it.
    ReplaceResult open();
    bool write(const std::uint8_t* data, std::size_t size);
    // For a writer that opens the temporary file by its name: closes this
    // side's stream and returns the name. The file is still removed unless
    // committed.
    std::filesystem::path handOver();
    // Flushes and closes the temporary file, checks that it holds
    // `expectedSize` bytes when that is given, and renames it over the target.
    ReplaceResult commit(std::optional<std::uintmax_t> expectedSize = std::nullopt);

    // What was found where the target is (after open).
    FileKind targetKind() const { return kind_; }
    std::uintmax_t targetLinks() const { return links_; }
    bool replacesAFile() const { return kind_ == FileKind::Regular; }
    // Whether the rename took place (a later failure to flush the folder is
    // still reported by commit).
    bool replaced() const { return committed_; }
    // Why the last step failed, when the system said (empty otherwise).
    std::error_code error() const { return error_; }
    // How many bytes the temporary file held when commit found the wrong size.
    std::uintmax_t writtenSize() const { return written_; }

private:
    ReplaceResult fail(ReplaceResult result, std::error_code ec = {});

    std::filesystem::path target_;  // symbolic links followed, after open
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    FileKind kind_ = FileKind::Missing;
    std::uintmax_t links_ = 0;
    std::filesystem::perms perms_ = std::filesystem::perms::unknown;
    std::error_code error_;
    std::uintmax_t written_ = 0;
    bool committed_ = false;
};

}  // namespace servoprog::files
