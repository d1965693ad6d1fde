/*
 * Brings the demo up for offline rendering in the constructor and takes it down in the destructor.
 * The renderer is given the window and a pointer to the player's parameters, so both outlive the
 * demo's shut-down. The song is decoded separately, without an engine object.
 */
#include "app/capture_engine.h"

#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/texture.h"
#include "demo/demo_init.h"
#include "platform/audio_decode.h"
#include "platform/fsys.h"
#include "render/canvaso.h"

#include <cstdlib>
#include <string>

static constexpr const char* kSongFile = "kelmo_10.mp3";

CaptureEngine::CaptureEngine(int32_t width, int32_t height) {
    // The zero keeps a driver already set in the environment; SDL reads the variable when video
    // starts, so this precedes the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    assets::prefetchTextureFolder(); // the images decode while the window and GL start
    window = std::make_unique<Window>(WindowSettings{width, height, false, false, "MOKVART capture"});
    demoPlayer = new ReleasePlayer(nullptr);
    Canvaso::params = &demoPlayer->params;
    seedStartupParameters(demoPlayer->params);
    Canvaso::init(*window);
    assets::loadAll();
    demoInit(currentWindowSettings.width, currentWindowSettings.height);
}

// The demo's shut-down order, without the parts capture never starts.
CaptureEngine::~CaptureEngine() {
    shutDownDemo(ShutDownFramebuffers::SceneOnly);
    delete demoPlayer;
    window.reset();
}

void loadSongPcm(std::vector<int16_t>& pcm) {
    fsys::DataFile song(kSongFile);
    std::string reason;
    if (!platform::decodeMp3(song.bytes(), size_t(song.byteSize()), pcm, reason))
        logger->error("Couldn't decode the song %s: %s", song.getPath().c_str(), reason.c_str());
}
