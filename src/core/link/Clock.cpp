/*
 * SystemClock blocks the calling thread for the given number of milliseconds.
 */
#include "core/link/Clock.h"

#include <chrono>
#include <thread>

namespace servoprog::link {

void SystemClock::sleepMs(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace servoprog::link
