// The demo player: evaluates every parameter's sync track at the current row into the parameter map,
// then publishes "p_time" (seconds since start-up) and "p_beat" (beats of song time).
#pragma once

#include "sync/param_map.h"

class Song;
struct TrackSet;

class DemoPlayer {
public:
    explicit DemoPlayer(Song* song);
    virtual ~DemoPlayer();
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;

    // Sets every entry of `map` (the player's own map) to its track's value at `row`.
    virtual void update(double row, ParamMap& map);
    // Starts the song; a refusal is a warning and the demo runs silently.
    virtual void play();
    // Seconds since start-up, wall-clock.
    virtual float time();

    static DemoPlayer* current;

    ParamMap params;
    Song* song = nullptr;
    TrackSet* tracks = nullptr;
};

class ReleasePlayer : public DemoPlayer {
public:
    explicit ReleasePlayer(Song* song) : DemoPlayer(song) {}
    ~ReleasePlayer() override = default;
};
