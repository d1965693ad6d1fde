/*
 * Times a capture with a steady clock and prints its rate and remaining time to stderr. Updates
 * are throttled against the last print, while the final report skips that test. Whether stderr is
 * a terminal is found once, at construction, and picks both the interval and the layout.
 */
#include "app/capture_progress.h"

#include <cstdio>
#include <unistd.h>

static constexpr int kBarWidth = 30;
static constexpr double kTerminalIntervalSeconds = 0.2;
static constexpr double kLineIntervalSeconds = 5.0;

CaptureProgress::CaptureProgress(int64_t totalFrames)
    : total(totalFrames), terminal(isatty(STDERR_FILENO) == 1), start(std::chrono::steady_clock::now()),
      lastPrint(start) {}

void CaptureProgress::update(int64_t done) {
    const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - lastPrint).count();
    if (since >= (terminal ? kTerminalIntervalSeconds : kLineIntervalSeconds)) print(done);
}

void CaptureProgress::finish(int64_t done) {
    print(done);
    if (terminal) fputc('\n', stderr);
}

void CaptureProgress::print(int64_t done) {
    lastPrint = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(lastPrint - start).count();
    const double fps = elapsed > 0.0 ? double(done) / elapsed : 0.0;
    // The average rate since construction predicts the rest, rounded to whole seconds: 300 of 900
    // frames in 60 s is 5 fps, so 120 s, shown as 2:00, remain.
    const long left = fps > 0.0 ? long(double(total - done) / fps + 0.5) : 0;
    char eta[32];
    snprintf(eta, sizeof eta, "%ld:%02ld", left / 60, left % 60);
    if (!terminal) {
        fprintf(stderr, "capture: %lld/%lld frames, %.2f fps, %s left\n", static_cast<long long>(done),
                static_cast<long long>(total), fps, eta);
        return;
    }
    char bar[kBarWidth + 1];
    // Rounds down, so 45 of 100 frames fill 13 cells; a total of zero shows a full bar.
    const int filled = total > 0 ? int(double(kBarWidth) * double(done) / double(total)) : kBarWidth;
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    fprintf(stderr, "\r[%s] %lld/%lld frames  %.2f fps  %s left ", bar, static_cast<long long>(done),
            static_cast<long long>(total), fps, eta);
    fflush(stderr);
}
