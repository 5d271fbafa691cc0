// Servo configuration files (*.svo): exactly the 95 bytes of a parameter
// block, no header.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace servoprog::files {

inline constexpr std::size_t kSvoSize = 95;

enum class SvoResult {
    Ok,
    CannotOpen,    // the file could not be opened for reading
    CannotCreate,  // no file could be created next to the target
    CannotWrite,   // writing or replacing failed; the old file is intact
};

// Reads up to 95 bytes from the start of the file over the start of `block`;
// bytes past a short file's end keep their values. `bytesRead` tells how many came.
SvoResult readSvo(const std::filesystem::path& path, std::array<std::uint8_t, kSvoSize>& block,
                  std::size_t* bytesRead = nullptr);

// Saves through a temporary file in the same folder that replaces the target
// only once all 95 bytes are on disk, so a failed save never destroys or
// truncates an existing file. `beforeWrite` runs after the temporary file has
// been created and before the bytes are written (the caller encodes the
// editor into the block there).
template <typename BeforeWrite>
SvoResult saveSvo(const std::filesystem::path& path, std::array<std::uint8_t, kSvoSize>& block,
                  BeforeWrite&& beforeWrite);

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();  // removes the temporary file unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open();  // creates the temporary file
    bool write(const std::uint8_t* data, std::size_t size);
    bool commit();  // flushes, closes and renames over the target

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

template <typename BeforeWrite>
SvoResult saveSvo(const std::filesystem::path& path, std::array<std::uint8_t, kSvoSize>& block,
                  BeforeWrite&& beforeWrite) {
    AtomicFileWriter writer(path);
    if (!writer.open()) return SvoResult::CannotCreate;
    beforeWrite();
    if (!writer.write(block.data(), block.size()) || !writer.commit()) return SvoResult::CannotWrite;
    return SvoResult::Ok;
}

}  // namespace servoprog::files
