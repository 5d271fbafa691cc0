#include "core/files/FileReplacement.h"

#include <random>
#include <string>

#include "core/files/ExistingFile.h"
#include "core/files/NewFile.h"

namespace servoprog::files {

namespace fs = std::filesystem;

namespace {

// Follows symbolic links in the last component of `path`, as an open would,
// also to a file that does not exist yet. Links in the folders above need no
// following: the folder is the same either way. A loop of links ends as a
// link, which is refused.
fs::path followLinks(fs::path path) {
    constexpr int kMaxLinks = 40;  // as Linux allows
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) return path;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

fs::path folderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

}  // namespace

TemporaryFile createTemporaryFile(const fs::path& folder, const fs::path& name) {
    std::random_device seed;
    std::mt19937_64 random((std::uint64_t{seed()} << 32) ^ seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        // Built as a path, so a name outside the narrow code page survives on Windows.
        fs::path hidden = ".";
        hidden += name.filename();
        hidden += suffix;
        fs::path candidate = folder / hidden;
        // Created only if nothing has that name yet: another file is never opened.
        if (std::FILE* file = createNewFile(candidate)) return {file, std::move(candidate)};
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) break;  // the folder is the problem, not the name
    }
    return {};
}

FileReplacement::FileReplacement(fs::path target) : target_(std::move(target)) {}

FileReplacement::~FileReplacement() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_ && !temp_.empty()) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
    }
}

ReplaceResult FileReplacement::fail(ReplaceResult result, std::error_code ec) {
    error_ = ec;
    return result;
}

ReplaceResult FileReplacement::open() {
    // What an open would reach, links followed by the system: so a link to a
    // device, a FIFO or a pipe (/dev/stdout) counts as what it leads to.
    kind_ = kindOf(target_);
    if (kind_ != FileKind::Missing && kind_ != FileKind::Regular) return fail(ReplaceResult::NotAFile);
    target_ = followLinks(target_);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target_, ec))) return fail(ReplaceResult::CannotCreate);  // a loop
    if (kind_ == FileKind::Regular) {
        if (isStandardStream(target_)) return fail(ReplaceResult::OpenStream);
        if (!mayWrite(target_)) return fail(ReplaceResult::MayNotWrite);
        links_ = linkCount(target_);
        if (links_ > 1) return fail(ReplaceResult::SharedByLinks);
        perms_ = fs::status(target_, ec).permissions();
    }
    TemporaryFile temp = createTemporaryFile(folderOf(target_), target_.filename());
    if (temp.file == nullptr) return fail(ReplaceResult::CannotCreate);
    file_ = temp.file;
    temp_ = std::move(temp.path);
    if (kind_ == FileKind::Regular && !takeOwnerOf(file_, target_)) return fail(ReplaceResult::OwnerNotKept);
    return ReplaceResult::Ok;
}

bool FileReplacement::write(const std::uint8_t* data, std::size_t size) {
    return file_ != nullptr && std::fwrite(data, 1, size, file_) == size;
}

fs::path FileReplacement::handOver() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    return temp_;
}

ReplaceResult FileReplacement::commit(std::optional<std::uintmax_t> expectedSize) {
    if (temp_.empty()) return fail(ReplaceResult::CannotWrite);
    if (file_ != nullptr) {
        // Flushed to the disk through the stream that wrote it, then closed:
        // both report a write the cache had taken but the disk refused.
        const std::error_code flushed = flushToDisk(file_);
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (flushed) return fail(ReplaceResult::CannotWrite, flushed);
        if (!closed) return fail(ReplaceResult::CannotWrite);
    } else if (const std::error_code flushed = flushToDisk(temp_)) {
        return fail(ReplaceResult::CannotWrite, flushed);
    }
    std::error_code ec;
    if (expectedSize) {
        written_ = fs::file_size(temp_, ec);
        if (ec) return fail(ReplaceResult::CannotWrite, ec);
        if (written_ != *expectedSize) return fail(ReplaceResult::CannotWrite);
    }
    if (perms_ != fs::perms::unknown) {
        fs::permissions(temp_, perms_, ec);
        if (ec) return fail(ReplaceResult::CannotWrite, ec);
    }
    fs::rename(temp_, target_, ec);
    if (ec) return fail(ReplaceResult::CannotWrite, ec);
    committed_ = true;
    // The rename is done; without the folder on the disk it might not survive
    // a power cut, which the user is told.
    if (const std::error_code synced = flushFolderToDisk(folderOf(target_))) {
        return fail(ReplaceResult::CannotWrite, synced);
    }
    return ReplaceResult::Ok;
}

}  // namespace servoprog::files
