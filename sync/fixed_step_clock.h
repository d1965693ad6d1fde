// A clock that steps one frame per sample at a fixed rate, for offline rendering. Frame n of the
// whole song is at n / fps seconds, computed from the integers alone, so a range started anywhere
// gives the same times as one long run through it. "p_time" is the song time, so it too depends only
// on the frame.
#pragma once

#include "sync/frame_clock.h"

class FixedStepClock : public FrameClock {
public:
    // `firstFrame` counts frames from the start of the song at `fps` frames per second.
    FixedStepClock(int64_t firstFrame, int32_t fps, double bpm, int32_t rowsPerBeat);
    FrameTime sample() override;

    // The song frame nearest to `seconds`: where a range given in seconds starts or ends.
    static int64_t frameNearest(double seconds, int32_t fps);
    // The time of song frame `frame`, the same whichever clock or range asks.
    FrameTime timeOfFrame(int64_t frame) const;
    // The frame the next sample gives.
    int64_t nextFrame() const { return next; }

private:
    int64_t next;
    int32_t fps;
    double bpm;
    int32_t rowsPerBeat;
};
