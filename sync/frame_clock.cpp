/*
 * Converts song seconds to beats and rows: 2 s at 120 bpm with 8 rows per beat gives beat 4, row
 * 32.
 */
#include "sync/frame_clock.h"

FrameTime frameTimeAt(double seconds, double bpm, int32_t rowsPerBeat) {
    FrameTime time;
    time.seconds = seconds;
    time.beat = bpm / 60.0 * seconds;
    time.row = bpm / 60.0 * seconds * rowsPerBeat;
    time.pTime = float(seconds);
    return time;
}
