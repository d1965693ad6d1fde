// The developer program's clock: song time a demo maker can pause, step on the beat grid, jump and
// loop. It drives a transport (the song's audio stream, or a wall clock when muted or under test) and
// reads the picture's time back from it, so picture, sound and every parameter move together.
//
//   AudioTransport transport(song);
//   DevClock clock(transport, song.bpm, song.rowsPerBeat, audioOffsetSeconds);
//   clock.seekToBar(40); clock.togglePause();
//   renderFrame(player, clock.sample());
#pragma once

#include "sync/frame_clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class Song;
struct Track;

// Where the song plays, in seconds of song time; seeking and pausing move it.
class SongTransport {
public:
    virtual ~SongTransport() = default;
    virtual double position() const = 0;
    virtual double length() const = 0;
    // Moves playback to `seconds` (already within 0 .. length()).
    virtual void seek(double seconds) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
};

// The song's own stream: what the demo maker hears.
class AudioTransport : public SongTransport {
public:
    explicit AudioTransport(Song& song) : song(song) {}
    double position() const override;
    double length() const override;
    void seek(double seconds) override;
    void pause() override;
    void resume() override;

private:
    Song& song;
};

// Song time that runs on a clock of seconds instead of the sound card: for a muted run, and for tests
// that script the clock.
class WallTransport : public SongTransport {
public:
    WallTransport(double lengthSeconds, std::function<double()> now);
    double position() const override;
    double length() const override { return lengthSeconds; }
    void seek(double seconds) override;
    void pause() override;
    void resume() override;

private:
    double lengthSeconds;
    std::function<double()> now;
    double base = 0.0;      // song time at `startedAt`, or the held time while paused
    double startedAt = 0.0; // clock reading when playback last (re)started
    bool running = false;   // starts paused, like a stream that has not been played
};

class DevClock : public FrameClock {
public:
    static constexpr int kBeatsPerBar = 4;
    static constexpr int kLoopBars = 8;

    // `audioOffsetSeconds` > 0 when the sound reaches the listener late: the picture shows the song
    // time that much behind the stream.
    DevClock(SongTransport& transport, double bpm, int32_t rowsPerBeat, double audioOffsetSeconds);

    // The time of this frame: held while paused; wraps to the loop start at the loop end. "p_time" is
    // the song time, so a paused or seeked frame is exactly the frame playing gives at that point.
    FrameTime sample() override;

    void play();
    void togglePause();
    bool paused() const { return isPaused; }

    // Picture time in seconds, clamped to the song.
    void seek(double seconds);
    void seekToRow(double row);
    void seekToBar(double bar);
    // Moves `count` steps of `beatsPerStep` beats from the current time, landing on the grid: forward
    // from 10.6 beats by one beat gives 11, back gives 10.
    void stepBeats(int count, int beatsPerStep = 1);

    // Loops the bars [fromBar, toBar); an empty or reversed range clears the loop.
    void loopBars(int fromBar, int toBar);
    // Loops the eight-bar block that holds the current time, or clears a loop that is set.
    void toggleLoopHere();
    bool looping() const { return loopEnd > loopStart; }
    double loopStartSeconds() const { return loopStart; }
    double loopEndSeconds() const { return loopEnd; }
    // The loop's first bar and the bar it ends before.
    int loopFromBar() const;
    int loopToBar() const;

    // Picture time of the last sample (or of the last seek).
    double seconds() const { return current; }
    double lengthSeconds() const;
    double secondsPerBeat() const { return 60.0 / bpm; }
    double beat() const { return current / secondsPerBeat(); }
    double bar() const { return beat() / kBeatsPerBar; }
    double row() const { return beat() * rowsPerBeat; }
    // The bar the current time is in, and the beat within it (0 to 3), as the timeline counts them.
    int wholeBar() const;
    int beatInBar() const;

private:
    double pictureFromTransport() const;
    double clampToSong(double seconds) const;

    SongTransport& transport;
    double bpm;
    int32_t rowsPerBeat;
    double audioOffset;
    bool isPaused = true;
    double current = 0.0;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

namespace tool {
// The row of the first key of the "effect" track that selects scene `sceneIndex` of `sceneCount`
// (the rule the frame uses); -1 when the timeline never shows that scene.
int firstSceneRow(const Track& effect, size_t sceneIndex, size_t sceneCount);
} // namespace tool
