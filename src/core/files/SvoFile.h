// Servo configuration files (*.svo): exactly the 95 bytes of a parameter
// block, no header.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "core/params/ParameterBlock.h"
#include "core/files/FileKind.h"
#include "core/files/FileReplacement.h"

namespace servoprog::files {

// A .svo file is the block, byte for byte.
inline constexpr std::size_t kSvoSize = params::kParameterBlockSize;

struct SvoRead {
    enum Result {
        Ok,
        CannotOpen,  // missing, or this user may not read it
        NotAFile,    // a folder, FIFO, device or socket: `kind` says which
        WrongSize,   // a regular file of `size` bytes, not 95
    } result = CannotOpen;
    FileKind kind = FileKind::Missing;
    std::uintmax_t size = 0;
};

// Reads a parameter file into `block`. Only a regular file of exactly 95
// bytes is one: anything else (an empty file, a text file, a FIFO, a device)
// is refused without being waited on, and `block` keeps its bytes.
SvoRead readSvo(const std::filesystem::path& path, params::ParameterBlock& block);

// How a save went: the replacement's result.
using SvoResult = ReplaceResult;

// Saves through a FileReplacement: the target is replaced only once all 95
// bytes are on disk, and only if it may be (see FileReplacement.h), so a
// failed save never destroys or truncates an existing file. `beforeWrite` runs
// after the temporary file has been created and before the bytes are written
// (the caller encodes the editor into the block there).
template <typename BeforeWrite>
SvoResult saveSvo(FileReplacement& replacement, params::ParameterBlock& block,
                  BeforeWrite&& beforeWrite) {
    if (const auto opened = replacement.open(); opened != ReplaceResult::Ok) return opened;
    beforeWrite();
    if (!replacement.write(block.data(), block.size())) return ReplaceResult::CannotWrite;
    return replacement.commit(kSvoSize);
}

template <typename BeforeWrite>
SvoResult saveSvo(const std::filesystem::path& path, params::ParameterBlock& block,
                  BeforeWrite&& beforeWrite) {
    FileReplacement replacement(path);
    return saveSvo(replacement, block, std::forward<BeforeWrite>(beforeWrite));
}

}  // namespace servoprog::files
