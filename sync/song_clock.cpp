/*
 * Takes row and beat from the song position, then overwrites the pTime frameTimeAt set with
 * wall-clock seconds.
 */
#include "sync/song_clock.h"

#include "platform/clock.h"
#include "platform/song.h"

FrameTime SongClock::sample() {
    FrameTime time = frameTimeAt(song.position(), song.bpm, song.rowsPerBeat);
    time.pTime = platform::secondsSinceStart();
    return time;
}
