#include "files/SvoFile.h"

#include <cstdio>
#include <random>
#include <system_error>

#include "files/NewFile.h"

namespace servoprog::files {

namespace fs = std::filesystem;

SvoResult readSvo(const fs::path& path, std::array<std::uint8_t, kSvoSize>& block, std::size_t* bytesRead) {
    // A folder opens for reading on some systems but holds no bytes to read.
    std::error_code ec;
    if (fs::is_directory(path, ec)) return SvoResult::CannotOpen;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return SvoResult::CannotOpen;
    std::array<std::uint8_t, kSvoSize> buffer{};
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n), block.begin());
    if (bytesRead != nullptr) *bytesRead = n;
    return SvoResult::Ok;
}

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_ && !temp_.empty()) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
    }
}

bool AtomicFileWriter::open() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        fs::path candidate = folder / ("." + target_.filename().string() + suffix);
        // Created only if nothing has that name yet: another file is never opened.
        file_ = createNewFile(candidate);
        if (file_ != nullptr) {
            temp_ = std::move(candidate);
            return true;
        }
        std::error_code ec;
        if (!fs::exists(candidate, ec)) return false;  // the folder is the problem, not the name
    }
    return false;
}

bool AtomicFileWriter::write(const std::uint8_t* data, std::size_t size) {
    return file_ != nullptr && std::fwrite(data, 1, size, file_) == size;
}

bool AtomicFileWriter::commit() {
    if (file_ == nullptr) return false;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) return false;

    std::error_code ec;
    // Keep the permissions of the file being replaced.
    const auto old = fs::status(target_, ec);
    if (!ec && fs::exists(old)) fs::permissions(temp_, old.permissions(), ec);
    ec.clear();
    fs::rename(temp_, target_, ec);
    if (ec) return false;
    committed_ = true;
    return true;
}

}  // namespace servoprog::files
