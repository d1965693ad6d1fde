// The program's clocks: a high-resolution counter with a known frequency and a millisecond tick count,
// both monotonic. `clockStart` is read once at start-up; the player measures its time against it.
#pragma once

#include <cstdint>

extern int64_t clockFrequency;  // counter ticks per second
extern int64_t clockStart;      // counter value at start-up

namespace platform {

// The counter now, in ticks of `readPerformanceFrequency()` per second.
int64_t readPerformanceCounter();
int64_t readPerformanceFrequency();
// Milliseconds on the same monotonic clock; wraps after 49 days.
uint32_t tickCountMs();
// Wall-clock seconds since `clockStart`.
float secondsSinceStart();

} // namespace platform
