// Demo player: one track per parameter name, evaluated at the frame's row, then the two clock
// parameters. It never decides what a parameter means; scenes and shaders do.
#include "sync/demo_player.h"

#include "app/logger.h"
#include "platform/clock.h"
#include "platform/song.h"
#include "sync/data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

static constexpr const char* kTrackBase = "data/sync/trak";
static constexpr const char* kTrackExtension = ".track";

DemoPlayer* DemoPlayer::current = nullptr;
ParamMap* params = nullptr;

DemoPlayer::DemoPlayer(Song* playedSong) : song(playedSong) {
    tracks = sync_create_tracks(kTrackBase);
    current = this;
    ::params = &params;
    registerTrackFiles();
}

DemoPlayer::~DemoPlayer() {
    free(tracks->base);
    sync_free_tracks(tracks);
    free(tracks);
    tracks = nullptr;
    if (current == this) current = nullptr;
    if (::params == &params) ::params = nullptr;
}

// The parameter names of the files "<base>_<name>.track" beside the base, sorted so the order of
// registration does not depend on the directory.
static std::vector<std::string> trackFileNames(const std::string& base) {
    namespace fs = std::filesystem;
    const fs::path basePath(base);
    const std::string prefix = basePath.filename().string() + "_";
    const std::string extension = kTrackExtension;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(basePath.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        if (file.size() <= prefix.size() + extension.size() || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        names.push_back(file.substr(prefix.size(), file.size() - prefix.size() - extension.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A scene reading a parameter for the first time would otherwise see 0.0 on its first frame; with
// every track known up front each one has its value from the first update on.
void DemoPlayer::registerTrackFiles() {
    for (const std::string& name : trackFileNames(tracks->base))
        params.try_emplace(name, sync_track_value(sync_open_track(tracks, name.c_str()), 0.0));
}

// Names read since the last update have been inserted with 0.0; their tracks open here, on first use.
void DemoPlayer::update(const FrameTime& frame, ParamMap& map) {
    for (auto& [name, value] : map)
        value = sync_track_value(sync_open_track(tracks, name.c_str()), frame.row);
    map["p_time"] = frame.pTime;
    map["p_beat"] = float(frame.beat);
}

void DemoPlayer::play() {
    if (!platform::playStream(song->stream))
        logger->warning("Couldn't play channel in stream %d", int(song->stream));
}

float DemoPlayer::time() {
    return platform::secondsSinceStart();
}

void seedStartupParameters(ParamMap& map) {
    for (const char* name : {"effect", "camx", "camy", "camz"}) map.try_emplace(name, 0.0f);
}
