#include "core/files/SvoFile.h"

#include <algorithm>
#include <cstdio>

#include "core/files/ExistingFile.h"

namespace servoprog::files {

SvoRead readSvo(const std::filesystem::path& path, params::ParameterBlock& block) {
    SvoRead read;
    const OpenedFile opened = openRegularFile(path);
    read.kind = opened.kind;
    read.size = opened.size;
    if (opened.file == nullptr) {
        read.result = opened.kind == FileKind::Missing || opened.kind == FileKind::Regular ? SvoRead::CannotOpen
                                                                                          : SvoRead::NotAFile;
        return read;
    }
    // One byte more than a parameter file holds: a file that grew since it
    // was looked at is caught as well.
    std::array<std::uint8_t, kSvoSize + 1> buffer{};
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), opened.file);
    const bool failed = std::ferror(opened.file) != 0;
    std::fclose(opened.file);
    if (failed) {
        read.result = SvoRead::CannotOpen;
        return read;
    }
    if (read.size != kSvoSize || n != kSvoSize) {
        if (read.size == kSvoSize) read.size = n;  // changed under us: what was read tells
        read.result = SvoRead::WrongSize;
        return read;
    }
    std::copy_n(buffer.begin(), kSvoSize, block.begin());
    read.result = SvoRead::Ok;
    return read;
}

}  // namespace servoprog::files
