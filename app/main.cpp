// Entry point: starts every subsystem in a fixed order, runs the frame loop on the song clock and shuts
// down in a fixed order. Fatal errors end the process inside the logger, without any shut-down.
#define SDL_MAIN_HANDLED
#include "app/launcher.h"
#include "app/launcher_dialog.h"
#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/texture.h"
#include "assets/texture_prefetch.h"
#include "demo/demo_init.h"
#include "demo/frame.h"
#include "platform/clock.h"
#include "platform/fsys.h"
#include "platform/huge_pages.h"
#include "platform/song.h"
#include "platform/song_prefetch.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "sync/demo_player.h"
#include "sync/song_clock.h"
#include "tool/tool.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <epoxy/gl.h>

static constexpr const char* kLauncherName = "MOKVART";
static constexpr int32_t kQuitKey = SDL_SCANCODE_ESCAPE;
static constexpr const char* kSongFile = "kelmo_10.mp3";
static constexpr double kSongBpm = 128.0;
// 0.01 s as a float widened to double (0.0099999998 s): the stop rule and the tests that play a song
// to its end compare against this one value, so they agree on the last frame.
static constexpr double kEndMarginSeconds = double(0.01f);

static int runDemo() {
    installLogger(new LogSink());
    logger->print("Logger object created.");
    launcherCallback = launcherDialog;
    logger->print("Launcher set, starting.");
    fsys::fileSource = 0;
    fsys::dataRoot = "data/";
    clockFrequency = platform::readPerformanceFrequency();
    clockStart = platform::readPerformanceCounter();
    initAudio();

    // The song and the images decode on worker threads while the launcher waits for its answer, and
    // go on while the window opens and the song's stream is made.
    platform::prefetchSongDecode(fsys::buildDataPath(kSongFile));
    assets::prefetchTextureFolder();
    LaunchSettings launch = runLauncher(kLauncherName);
    WindowSettings windowSettings{launch.width, launch.height, launch.fullscreen, launch.vsync, launch.title};
    if (!launch.run) {
        assets::finishTexturePrefetch();
        platform::closeAudio(); // the output thread must not outlive the static objects it reads
        return 0;
    }

    Window* window = new Window(windowSettings);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window->swap();

    Song* song = new Song(kSongFile, kSongBpm);
    DemoPlayer* player = new ReleasePlayer(song);
    Canvaso::params = &player->params;
    seedStartupParameters(player->params);
    Canvaso::init(*window);
    Tool* tool = new Tool(window, player);
    assets::loadAll();
    demoInit(currentWindowSettings.width, currentWindowSettings.height);

    player->play();
    window->input->update();

    SongClock clock(*song);
    while (window->running) {
        renderFrame(*player, clock.sample());
        window->swap();
        if (window->input->isDown(kQuitKey)) window->running = false;
        if (song->position() >= song->length() - kEndMarginSeconds) window->running = false;
        window->input->update();
    }

    shutDownDemo(ShutDownFramebuffers::SceneOnly);
    delete tool;
    delete player;
    delete song;
    delete window;
    platform::closeAudio();
    logger->debug("cleanup done");
    return 0;
}

int main(int, char** argv) {
    platform::restartWithHugePages(argv);
    SDL_SetMainReady();
    exit(runDemo());
}
