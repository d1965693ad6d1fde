// The time of one frame and the clocks that give it. Every program renders through the same frame
// path; only the clock differs: the song's audio clock (the demo), a fixed step per frame number
// (capture) or one a developer moves by hand. `sample()` is called once per frame, so the row and the
// beat of a frame come from the same instant.
#pragma once

#include <cstdint>

// Rows and beats of the song grid at one instant.
struct FrameTime {
    double seconds = 0.0; // song time
    double row = 0.0;     // sync row: bpm / 60 * seconds * rows per beat, not rounded
    double beat = 0.0;    // beats of song time: bpm / 60 * seconds ("p_beat")
    float pTime = 0.0f;   // what "p_time" carries this frame
};

// The grid position of `seconds` of song time, with "p_time" on the song time too (a pure function
// of the instant, as offline rendering needs); a live clock puts its own "p_time" in.
FrameTime frameTimeAt(double seconds, double bpm, int32_t rowsPerBeat);

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // The time of the next frame; call it once per frame.
    virtual FrameTime sample() = 0;
};
