// The demo player: evaluates every parameter's sync track at the frame's row into the parameter map,
// then publishes "p_time" and "p_beat" (beats of song time) from the same frame time.
#pragma once

#include "sync/frame_clock.h"
#include "sync/param_map.h"

class Song;
struct TrackSet;

class DemoPlayer {
public:
    // Registers every track file of the track folder, so each of those parameters has its value from
    // the first frame; other names enter the map when first read.
    explicit DemoPlayer(Song* song);
    virtual ~DemoPlayer();
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;

    // Sets every entry of `map` (the player's own map) to its track's value at `time.row`, then
    // "p_time" and "p_beat" from the same `time`.
    virtual void update(const FrameTime& time, ParamMap& map);
    // Starts the song; a refusal is a warning and the demo runs silently.
    virtual void play();
    // Seconds since start-up, wall-clock.
    virtual float time();

    static DemoPlayer* current;

    ParamMap params;
    Song* song = nullptr;
    TrackSet* tracks = nullptr;

private:
    void registerTrackFiles();
};

class ReleasePlayer : public DemoPlayer {
public:
    explicit ReleasePlayer(Song* song) : DemoPlayer(song) {}
    ~ReleasePlayer() override = default;
};

// Inserts "effect", "camx", "camy" and "camz" at 0.0 where they are absent, at start-up before anything
// reads `map` (the player's map): every key is a track the player evaluates, so these four exist
// from the first frame. A value the player registered from a track file stays.
void seedStartupParameters(ParamMap& map);
