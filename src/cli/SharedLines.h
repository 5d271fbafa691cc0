// Whole lines from several threads into one stream: the stations of
// `batch --each-adapter` share the terminal, and each line carries the name of
// the adapter it is about, so none is cut into another.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace servoprog::cli {

// Takes one line, without its newline.
using LineSink = std::function<void(std::string_view line)>;

// Lines written straight to `stream`, each flushed.
LineSink streamLines(std::FILE* stream);

class SharedLines {
public:
    explicit SharedLines(std::FILE* stream) : stream_(stream) {}
    SharedLines(const SharedLines&) = delete;
    SharedLines& operator=(const SharedLines&) = delete;

    // A sink that writes "PREFIX LINE\n" whole under the lock. `prefix` is
    // written as given: the caller makes it printable.
    LineSink sink(std::string prefix);
    // One line without a prefix.
    void write(std::string_view line);

private:
    std::FILE* stream_;
    std::mutex lock_;
};

}  // namespace servoprog::cli
