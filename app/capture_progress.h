// Progress of a capture on the standard error stream: a bar redrawn in place on a terminal (frames
// done and total, frames per second, time left), plain lines every few seconds otherwise.
#pragma once

#include <chrono>
#include <cstdint>

class CaptureProgress {
public:
    explicit CaptureProgress(int64_t totalFrames);
    // Reports `done` frames; prints only when enough time has passed since the last report.
    void update(int64_t done);
    // The last report, always printed, and the end of the bar's line.
    void finish(int64_t done);

private:
    void print(int64_t done);

    int64_t total;
    bool terminal;
    std::chrono::steady_clock::time_point start, lastPrint;
};
