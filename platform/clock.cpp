// Clocks over CLOCK_MONOTONIC: nanosecond ticks, so the frequency is 1e9 per second.
#include "platform/clock.h"

#include <ctime>

int64_t clockFrequency = 0;
int64_t clockStart = 0;

static constexpr int64_t kNanosecondsPerSecond = 1000000000;

namespace platform {

int64_t readPerformanceCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

int64_t readPerformanceFrequency() { return kNanosecondsPerSecond; }

uint32_t tickCountMs() { return uint32_t(readPerformanceCounter() / 1000000); }

float secondsSinceStart() {
    return float(double(readPerformanceCounter() - clockStart) / double(clockFrequency));
}

} // namespace platform
