// The pauses the protocol needs (25 ms before each chunk, 5 ms after the boot
// version request) go through this, so tests can check them without sleeping.
#pragma once

#include <cstdint>

namespace servoprog::link {

class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleepMs(unsigned ms) = 0;
};

// Sleeps for real.
class SystemClock final : public Clock {
public:
    void sleepMs(unsigned ms) override;
};

// Returns at once; for the zero-latency simulator and benchmarks.
class NoSleepClock final : public Clock {
public:
    void sleepMs(unsigned) override {}
};

}  // namespace servoprog::link
