// The program's clocks: a high-resolution counter with a known frequency and a millisecond tick count,
// both monotonic. `clockStart` is read once at start-up; the player measures its time against it.
#pragma once

#include <cstdint>

extern int64_t clockFrequency;  // counter ticks per second
extern int64_t clockStart;      // counter value at start-up

int64_t readPerformanceCounter();
int64_t readPerformanceFrequency();
uint32_t tickCountMs();
// Wall-clock seconds since `clockStart`.
float secondsSinceStart();
