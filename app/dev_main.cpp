// mokvart-dev: the demo for the people who make it. No launcher; a resizable window; the song on a
// clock that pauses, steps on the beat grid, jumps to scenes and loops; files reloaded as they are
// saved; the tool overlay on F1. Start-up and shut-down follow the demo's own order, and every frame
// goes through the same frame path as the demo's.
#define SDL_MAIN_HANDLED
#include "app/dev_keys.h"
#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/shader.h"
#include "assets/texture.h"
#include "demo/demo_init.h"
#include "demo/frame.h"
#include "platform/clock.h"
#include "platform/file_stamp.h"
#include "platform/fsys.h"
#include "platform/huge_pages.h"
#include "platform/song.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "render/shared_uniforms.h"
#include "sync/data.h"
#include "sync/demo_player.h"
#include "sync/scene.h"
#include "tool/dev_clock.h"
#include "tool/dev_options.h"
#include "tool/dev_overlay.h"
#include "tool/log_ring.h"
#include "tool/reload_watcher.h"
#include "tool/tool.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>

// Runs the demo under developer control. main reads the options, startUp builds everything a run
// needs into one DevRun, runFrames loops until the window's running flag is cleared, and shutDown
// takes it apart again. Input events go through readDevEvent, and perform carries out the
// resulting commands, mostly by moving the DevClock. Each frame draws the position that clock
// reports, so pausing, stepping and looping need no support in the drawing code.
static constexpr const char* kWindowTitle = "MOKVART (developer)";
static constexpr const char* kSongFile = "kelmo_10.mp3";
// One beat lasts 60 / 128 = 0.46875 s. startUp gives this to the Song, and the clock then takes
// its tempo from the song.
static constexpr double kSongBpm = 128.0;
static constexpr const char* kTimelineSource = "tools/timeline/mokvart.timeline";
// Where the build puts the timeline compiler, relative to this program; otherwise it is looked up on PATH.
static constexpr const char* kTimelineCompilerInBuild = "tools/timeline/synctimeline";
static constexpr const char* kTimelineCompilerName = "synctimeline";
// Exit status for a command line that can't be parsed; asking for help exits with 0 instead.
static constexpr int kUsageStatus = 2;

namespace {

// Everything one run holds, in the order it is made.
struct DevRun {
    // The four raw pointers are owned here, but DevRun has no destructor: shutDown must run to
    // delete them.
    Window* window = nullptr;
    Song* song = nullptr;
    DemoPlayer* player = nullptr;
    Tool* tool = nullptr;
    // Must outlive the clock, which is built on a reference to it.
    std::unique_ptr<SongTransport> transport;
    std::unique_ptr<DevClock> clock;
    std::unique_ptr<ReloadWatcher> watcher;
    DevOverlay overlay;
};

// Prefers the compiler in the build tree and falls back to the bare name when the program's
// directory is unknown or holds no such file. The paths are joined without a separator, so the
// directory has to end in one.
std::string timelineCompiler() {
    const std::string directory = fsys::executableDirectory();
    if (!directory.empty() && fsys::readFileStamp(directory + kTimelineCompilerInBuild).exists())
        return directory + kTimelineCompilerInBuild;
    return kTimelineCompilerName;
}

void startUp(DevRun& run, const DevOptions& options) {
    // Comes first because the steps below log through it.
    installLogger(new LogSink());
    tool::installLogRing();
    logger->print("Logger object created.");
    fsys::fileSource = 0;
    fsys::dataRoot = "data/";
    clockFrequency = platform::readPerformanceFrequency();
    clockStart = platform::readPerformanceCounter();
    initAudio();

    assets::prefetchTextureFolder(); // the images decode while the window and GL start
    WindowSettings settings{options.width, options.height, options.fullscreen, true, kWindowTitle};
    settings.resizable = true;
    run.window = new Window(settings);
    // Needs the GL context that came with the window. Presenting one black frame now gives the
    // window defined contents during the slow loading that follows.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    run.window->swap();

    run.song = new Song(kSongFile, kSongBpm);
    run.player = new ReleasePlayer(run.song);
    // Points into the player rather than copying, so the player has to exist first and the pointer
    // is good only while it lives.
    Canvaso::params = &run.player->params;
    seedStartupParameters(run.player->params);
    Canvaso::init(*run.window);
    run.tool = new Tool(run.window, run.player);
    assets::loadAll();
    demoInit(run.window->width(), run.window->height());

    // Muted, time comes from the wall clock, which knows nothing of the song, so the length is
    // passed along; otherwise the song itself drives the transport.
    if (options.mute)
        run.transport = std::make_unique<WallTransport>(run.song->length(),
                                                        [] { return double(platform::secondsSinceStart()); });
    else
        run.transport = std::make_unique<AudioTransport>(*run.song);
    run.clock = std::make_unique<DevClock>(*run.transport, run.song->bpm, run.song->rowsPerBeat,
                                           options.audioOffsetMs / 1000.0);
    // A loop also moves the start to its first bar.
    if (options.loopGiven) {
        run.clock->loopBars(options.loopFromBar, options.loopToBar);
        run.clock->seekToBar(options.loopFromBar);
    }
    // Comes after the loop's seek so an explicit start wins: with a loop from bar 8 and a start at
    // bar 12, the last seek is to 12.
    if (options.startAtGiven) run.clock->seekToBar(options.startBar);
    run.watcher =
        std::make_unique<ReloadWatcher>(*run.player, ReloadSources{kTimelineSource, timelineCompiler()});
}

// Takes things down users first: the watcher was built on the player, the clock on the transport,
// and the audio transport on the song. The window goes after the demo's own clean-up.
void shutDown(DevRun& run) {
    run.watcher.reset();
    run.clock.reset();
    run.transport.reset();
    shutDownDemo(ShutDownFramebuffers::All);
    delete run.tool;
    delete run.player;
    delete run.song;
    delete run.window;
    platform::closeAudio();
    logListener = nullptr;
}

// The framebuffers, the screen-size uniforms of every program and the overlay follow the window.
void applyWindowSize(DevRun& run, int width, int height) {
    // Ignores empty sizes and repeats of the current one, so the framebuffers are rebuilt only for
    // a real change.
    if (width <= 0 || height <= 0 || (width == run.window->width() && height == run.window->height())) return;
    run.window->settings.width = width;
    run.window->settings.height = height;
    // The global settings are a separate copy and must change together with the window's own.
    currentWindowSettings.width = width;
    currentWindowSettings.height = height;
    makeDemoFramebuffers(width, height);
    if (SharedUniforms* shared = Canvaso::sharedUniforms) {
        for (const auto& [name, shader] : assets::shaders.assetsByName) {
            if (!shader || !shader->program) continue;
            // Uniform values belong to each GL program and are set on the bound one, hence the
            // bind before the update.
            shader->use();
            shared->setScreenSize(*shader);
        }
    }
    logger->print("Window size %dx%d", width, height);
}

void describePosition(const DevClock& clock, const char* what) {
    logger->print("%s at bar %d:%d (%.3f s)", what, clock.wholeBar(), clock.beatInBar(), clock.seconds());
}

void goToScene(DevRun& run, int scene) {
    Track* effect = sync_open_track(run.player->tracks, "effect");
    int row = tool::firstSceneRow(*effect, size_t(scene), sceneTable.size());
    // The second test keeps the table lookup below in bounds. Scene numbers count from 0, so key 9
    // without a matching scene warns about scene 8.
    if (row < 0 || size_t(scene) >= sceneTable.size()) {
        logger->warning("Scene %d is not on the timeline", scene);
        return;
    }
    run.clock->seekToRow(row);
    describePosition(*run.clock, sceneTable[size_t(scene)].name.c_str());
}

void perform(DevRun& run, const DevCommand& command) {
    DevClock& clock = *run.clock;
    switch (command.kind) {
    case DevCommand::None:
        break;
    case DevCommand::Quit:
        // Only clears the flag; runFrames notices at its next loop test.
        run.window->running = false;
        break;
    case DevCommand::TogglePause:
        clock.togglePause();
        // Read after the toggle, so the message names the new state.
        describePosition(clock, clock.paused() ? "Paused" : "Playing");
        break;
    case DevCommand::StepBeats:
        clock.stepBeats(command.count, command.beatsPerStep);
        describePosition(clock, "Moved");
        break;
    case DevCommand::GoToStart:
        clock.seek(0.0);
        describePosition(clock, "Start");
        break;
    case DevCommand::GoToScene:
        goToScene(run, command.count);
        break;
    case DevCommand::ToggleLoop:
        clock.toggleLoopHere();
        if (clock.looping())
            logger->print("Looping bars %d-%d", clock.loopFromBar(), clock.loopToBar());
        else
            logger->print("Loop off");
        break;
    case DevCommand::ToggleOverlay:
        run.overlay.visible = !run.overlay.visible;
        logger->print("Overlay %s", run.overlay.visible ? "shown" : "hidden");
        break;
    case DevCommand::Resized:
        applyWindowSize(run, command.count, command.height);
        break;
    }
}

DevOverlayStatus overlayStatus(const DevClock& clock, const ParamMap& params) {
    DevOverlayStatus status;
    status.seconds = clock.seconds();
    status.row = clock.row();
    status.bar = clock.wholeBar();
    status.beat = clock.beatInBar();
    auto effect = params.find("effect");
    // A missing parameter counts as 0. The index shown also starts at 0, so the scene labelled 0
    // is the one key 1 jumps to.
    size_t index = selectSceneIndex(effect == params.end() ? 0.0f : effect->second, sceneTable.size());
    status.scene = std::to_string(index) + " " + sceneTable[index].name;
    status.paused = clock.paused();
    status.looping = clock.looping();
    status.loopFromBar = clock.loopFromBar();
    status.loopToBar = clock.loopToBar();
    return status;
}

void runFrames(DevRun& run) {
    // The callback holds a reference to the run, so it is removed again when the loop ends.
    run.window->input->onEvent = [&run](const SDL_Event& event) {
        perform(run, readDevEvent(event, run.overlay));
    };
    run.clock->play();
    describePosition(*run.clock, "Playing");
    run.window->input->update();
    double lastFrame = platform::secondsSinceStart();
    while (run.window->running) {
        // Polled before drawing, so a reload completed here can show in this same frame.
        run.watcher->poll(platform::secondsSinceStart());
        renderFrame(*run.player, run.clock->sample());
        // Measured at the same point of each pass, so the interval also covers the previous pass's
        // overlay, swap and input handling: 10.000 s then 10.016 s gives 16 ms.
        double now = platform::secondsSinceStart();
        float frameSeconds = float(now - lastFrame);
        lastFrame = now;
        run.overlay.noteFrameTime(frameSeconds * 1000.0f);
        // Drawn after the scene and before the swap, so it lies on top.
        if (run.overlay.visible)
            run.overlay.draw(overlayStatus(*run.clock, run.player->params), run.player->params,
                             run.watcher->problems(), run.window->width(), run.window->height(),
                             frameSeconds);
        run.window->swap();
        run.window->input->update();
    }
    run.window->input->onEvent = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    platform::restartWithHugePages(argv);
    // With SDL_MAIN_HANDLED defined, SDL does not wrap main, and it must be told so before it is
    // initialised.
    SDL_SetMainReady();
    DevOptions options;
    std::string error;
    const std::string program = argc > 0 ? argv[0] : "mokvart-dev";
    if (!tool::parseDevOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), tool::devUsage(program).c_str());
        return kUsageStatus;
    }
    if (options.help) {
        fputs(tool::devUsage(program).c_str(), stdout);
        return 0;
    }
    DevRun run;
    startUp(run, options);
    runFrames(run);
    shutDown(run);
    return 0;
}
