// Developer clock: pause, grid steps, jumps and loops over a song transport. The transport is the one
// source of time while playing, so the picture never runs ahead of or behind the sound.
#include "tool/dev_clock.h"

#include "platform/audio.h"
#include "platform/song.h"
#include "sync/scene.h"
#include "sync/track.h"

#include <algorithm>
#include <cmath>

// Positions within this many beats of a grid line count as on it, so stepping from a line moves a
// whole step even when the time is a hair off.
static constexpr double kGridToleranceBeats = 1e-6;

double AudioTransport::position() const {
    return song.position();
}

double AudioTransport::length() const {
    return song.length();
}

// Converts seconds to a byte offset in the stream. The lower bound comes before the cast because
// converting a negative double to an unsigned integer is undefined.
void AudioTransport::seek(double seconds) {
    platform::setStreamPosition(song.stream,
                                uint64_t(std::max(0.0, seconds) * platform::kAudioBytesPerSecond));
}

void AudioTransport::pause() {
    platform::pauseStream(song.stream);
}

void AudioTransport::resume() {
    platform::playStream(song.stream);
}

WallTransport::WallTransport(double lengthSeconds, std::function<double()> now)
    : lengthSeconds(lengthSeconds), now(std::move(now)) {}

// While running, the position is derived from the clock on each call, and it stays at the song
// length once that is reached.
double WallTransport::position() const {
    if (!running) return base;
    return std::min(lengthSeconds, base + (now() - startedAt));
}

// Taking a new start reading makes the elapsed time count from the new position. When paused, base
// alone is the position.
void WallTransport::seek(double seconds) {
    base = seconds;
    startedAt = now();
}

void WallTransport::pause() {
    // The position must be read before running is cleared, since afterwards position() would
    // return the old base and lose the time played since.
    base = position();
    running = false;
}

void WallTransport::resume() {
    // Without this return, a second resume would move startedAt forward and drop the time already
    // played.
    if (running) return;
    startedAt = now();
    running = true;
}

DevClock::DevClock(SongTransport& transport, double bpm, int32_t rowsPerBeat, double audioOffsetSeconds)
    : transport(transport), bpm(bpm), rowsPerBeat(rowsPerBeat), audioOffset(audioOffsetSeconds) {}

double DevClock::lengthSeconds() const {
    return transport.length();
}

double DevClock::clampToSong(double seconds) const {
    return std::clamp(seconds, 0.0, lengthSeconds());
}

double DevClock::pictureFromTransport() const {
    return clampToSong(transport.position() - audioOffset);
}

FrameTime DevClock::sample() {
    if (!isPaused) {
        current = pictureFromTransport();
        // A time before the loop pulls in to its start as well. seek() also updates current, so
        // this very frame already shows the loop start. A paused clock does not wrap.
        if (looping() && (current >= loopEnd || current < loopStart)) seek(loopStart);
    }
    FrameTime time = frameTimeAt(current, bpm, rowsPerBeat);
    time.pTime = float(current);
    return time;
}

void DevClock::play() {
    if (!isPaused) return;
    isPaused = false;
    transport.resume();
}

void DevClock::togglePause() {
    if (isPaused) {
        play();
        return;
    }
    // Takes the picture time at the moment of pausing, which may be later than the last sampled
    // frame.
    current = pictureFromTransport();
    transport.pause();
    isPaused = true;
}

// The picture time is stored directly rather than read back, so a paused clock shows it on the
// next sample. The offset sum needs its own clamp: 59.9 s plus 0.25 s would pass the end of a 60 s
// song.
void DevClock::seek(double seconds) {
    current = clampToSong(seconds);
    transport.seek(std::clamp(current + audioOffset, 0.0, lengthSeconds()));
}

void DevClock::seekToRow(double row) {
    seek(row / rowsPerBeat * secondsPerBeat());
}

void DevClock::seekToBar(double bar) {
    seek(bar * kBeatsPerBar * secondsPerBeat());
}

void DevClock::stepBeats(int count, int beatsPerStep) {
    if (count == 0 || beatsPerStep <= 0) return;
    if (!isPaused) current = pictureFromTransport();
    // Counts in whole steps, not beats: one bar back from beat 10 is 2.5 steps, rounded up to 3,
    // minus 1, which is 2 steps or beat 8.
    double steps = beat() / beatsPerStep;
    double target = count > 0 ? std::floor(steps + kGridToleranceBeats) + count
                              : std::ceil(steps - kGridToleranceBeats) + count;
    seek(std::max(0.0, target) * beatsPerStep * secondsPerBeat());
}

int DevClock::wholeBar() const {
    // The tolerance is converted from beats to bars, so that the bar number and beatInBar() roll
    // over at the same instant.
    return int(std::floor(bar() + kGridToleranceBeats / kBeatsPerBar));
}

int DevClock::beatInBar() const {
    return int(std::floor(beat() + kGridToleranceBeats)) % kBeatsPerBar;
}

int DevClock::loopFromBar() const {
    // Rounds to the nearest bar because the division can come out a hair below a whole number,
    // which truncation would turn into the bar before.
    return int(std::lround(loopStart / (kBeatsPerBar * secondsPerBeat())));
}

int DevClock::loopToBar() const {
    return int(std::lround(loopEnd / (kBeatsPerBar * secondsPerBeat())));
}

void DevClock::loopBars(int fromBar, int toBar) {
    if (toBar <= fromBar) {
        loopStart = loopEnd = 0.0;
        return;
    }
    const double secondsPerBar = kBeatsPerBar * secondsPerBeat();
    // Both ends are clamped, so a range wholly past the song's end collapses to two equal times,
    // which looping() reads as no loop.
    loopStart = clampToSong(fromBar * secondsPerBar);
    loopEnd = clampToSong(toBar * secondsPerBar);
}

void DevClock::toggleLoopHere() {
    if (looping()) {
        loopBars(0, 0);
        return;
    }
    // Integer division drops the bars within the block: bar 13 gives 13 / 8 * 8 = 8.
    int first = wholeBar() / kLoopBars * kLoopBars;
    loopBars(first, first + kLoopBars);
}

int tool::firstSceneRow(const Track& effect, size_t sceneIndex, size_t sceneCount) {
    for (int32_t i = 0; i < effect.num_keys; ++i)
        if (selectSceneIndex(effect.keys[i].value, sceneCount) == sceneIndex) return effect.keys[i].row;
    return -1;
}
