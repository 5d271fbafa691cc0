// Standard input as servosim's command channel: bytes are gathered as they
// come and handed out as whole lines. POSIX only (read on STDIN_FILENO).
#pragma once

#include <string>
#include <vector>

namespace servoprog::sim {

class StdinLines {
public:
    void watch() { watching_ = true; }
    // -1 while not watched or after the end of input, for poll()'s fd list.
    int pollFd() const;
    // Reads what is waiting after poll() reported input.
    void read();
    std::vector<std::string> take();

private:
    bool watching_ = false;
    std::string partial_;
    std::vector<std::string> lines_;
};

}  // namespace servoprog::sim
