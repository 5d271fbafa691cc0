/*
 * Gathers standard input into whole lines: read() appends the bytes that arrived after poll() to a
 * partial buffer and splits off every line ending in a newline, and take() hands out the finished
 * lines and empties the list.
 */
#include "sim/StdinLines.h"

#include <cerrno>
#include <unistd.h>

#include <utility>

namespace servoprog::sim {

int StdinLines::pollFd() const { return watching_ ? STDIN_FILENO : -1; }

void StdinLines::read() {
    char buffer[256];
    const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        if (n < 0 && errno == EINTR) return;
        watching_ = false;  // closed: nothing more will come
        // At end of input a last line without its newline still counts, so "quit" typed with no
        // newline is not lost.
        if (!partial_.empty()) lines_.push_back(std::exchange(partial_, {}));
        return;
    }
    partial_.append(buffer, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = partial_.find('\n')) != std::string::npos) {
        lines_.push_back(partial_.substr(0, nl));
        partial_.erase(0, nl + 1);
    }
}

std::vector<std::string> StdinLines::take() { return std::exchange(lines_, {}); }

}  // namespace servoprog::sim
