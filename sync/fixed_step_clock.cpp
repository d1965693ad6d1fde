/*
 * Turns a frame counter into song times; sample advances the counter, while timeOfFrame leaves it
 * alone.
 */
#include "sync/fixed_step_clock.h"

#include <cmath>

FixedStepClock::FixedStepClock(int64_t firstFrame, int32_t fps, double bpm, int32_t rowsPerBeat)
    : next(firstFrame), fps(fps), bpm(bpm), rowsPerBeat(rowsPerBeat) {}

FrameTime FixedStepClock::sample() {
    return timeOfFrame(next++);
}

int64_t FixedStepClock::frameNearest(double seconds, int32_t fps) {
    return std::llround(seconds * fps);
}

FrameTime FixedStepClock::timeOfFrame(int64_t frame) const {
    // Dividing as doubles keeps the fraction: frame 90 at 60 fps is 1.5 s.
    return frameTimeAt(double(frame) / double(fps), bpm, rowsPerBeat);
}
