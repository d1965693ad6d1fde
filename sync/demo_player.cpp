// Demo player: one track per parameter name, evaluated at the frame's row, then the two clock
// parameters. It never decides what a parameter means; scenes and shaders do.
#include "sync/demo_player.h"

#include "app/logger.h"
#include "platform/clock.h"
#include "platform/song.h"
#include "sync/data.h"

#include <cstdlib>

static constexpr const char* kTrackBase = "data/sync/trak";

DemoPlayer* DemoPlayer::current = nullptr;
ParamMap* params = nullptr;

DemoPlayer::DemoPlayer(Song* playedSong) : song(playedSong) {
    tracks = sync_create_tracks(kTrackBase);
    current = this;
    ::params = &params;
}

DemoPlayer::~DemoPlayer() {
    free(tracks->base);
    sync_free_tracks(tracks);
    free(tracks);
    tracks = nullptr;
    if (current == this) current = nullptr;
    if (::params == &params) ::params = nullptr;
}

// Names read since the last update have been inserted with 0.0; their tracks open here, on first use.
void DemoPlayer::update(double row, ParamMap& map) {
    for (auto& [name, value] : map) value = sync_track_value(sync_open_track(tracks, name.c_str()), row);
    map["p_time"] = time();
    map["p_beat"] = float(song->bpm / 60.0 * song->position());
}

void DemoPlayer::play() {
    if (!audio::play(song->stream)) logger->warning("Couldn't play channel in stream %d", int(song->stream));
}

float DemoPlayer::time() {
    return float(double(readPerformanceCounter() - clockStart) / double(clockFrequency));
}
