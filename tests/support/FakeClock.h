// A clock that records the pauses instead of sleeping.
#pragma once

#include <vector>

#include "core/link/Clock.h"

namespace servoprog::testing {

class FakeClock : public link::Clock {
public:
    void sleepMs(unsigned ms) override { pauses.push_back(ms); }
    unsigned total() const {
        unsigned t = 0;
        for (auto p : pauses) t += p;
        return t;
    }
    std::vector<unsigned> pauses;
};

}  // namespace servoprog::testing
