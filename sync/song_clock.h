// The demo's clock: where the song is playing now. "p_time" stays the wall-clock seconds since
// start-up: shaders animate on it, and it runs smoothly where the song position moves in steps of
// one output buffer.
#pragma once

#include "sync/frame_clock.h"

class Song;

class SongClock : public FrameClock {
public:
    explicit SongClock(const Song& song) : song(song) {}
    FrameTime sample() override;

private:
    const Song& song;
};
