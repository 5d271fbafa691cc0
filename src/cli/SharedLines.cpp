/*
 * Writes newline-terminated lines to a C stream, either directly or through SharedLines, whose
 * mutex keeps lines from different threads whole.
 */
#include "cli/SharedLines.h"

namespace servoprog::cli {

namespace {
void writeLine(std::FILE* stream, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    // Flushing after each line makes it visible at once.
    std::fflush(stream);
}
}  // namespace

LineSink streamLines(std::FILE* stream) {
    return [stream](std::string_view line) { writeLine(stream, line); };
}

LineSink SharedLines::sink(std::string prefix) {
    // The sink captures this, so the SharedLines must outlive every sink it hands out.
    return [this, prefix = std::move(prefix)](std::string_view line) {
        // The prefixed line is built before taking the lock, which is held only for the write.
        const std::string whole = prefix + " " + std::string(line);
        const std::lock_guard<std::mutex> hold(lock_);
        writeLine(stream_, whole);
    };
}

void SharedLines::write(std::string_view line) {
    const std::lock_guard<std::mutex> hold(lock_);
    writeLine(stream_, line);
}

}  // namespace servoprog::cli
