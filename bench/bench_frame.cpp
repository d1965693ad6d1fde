// Frame cost: times whole frames of the demo (scene, overlay, two bloom passes, "post", optional
// "jpgify_encode", "jpgify_decode") with the real data, and prints the median, fastest and slowest
// frame. Presenting is not timed: each frame ends with glFinish instead. Prints figures only.
//
//   bench_frame [--frames N]                 empty scene + the first card, 1280x720 and 1920x1080,
//                                            "p_jpeg" 0 and -1
//   bench_frame --scene N|all [--size WxH]   scene N (or every scene) of the scene table, with the
//                                            parameters the committed timeline gives a little way into
//                                            the scene's first stretch; 1280x720 unless --size
//
// Run from anywhere: it works in the repository root, like the program. Needs a display (xvfb-run)
// or SDL_VIDEODRIVER=offscreen.
#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/shader_processor.h"
#include "demo/compose.h"
#include "demo/demo_init.h"
#include "demo/demo_state.h"
#include "platform/fsys.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "sync/data.h"
#include "sync/demo_player.h"
#include "sync/scene.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

static constexpr int kWarmUpFrames = 4;
static constexpr double kRowsPerSecond = 128.0 / 60.0 * 8.0;
static constexpr int kRowsPerBar = 32;
static constexpr int kLastBar = 128;      // past the end of the timeline
static constexpr int kRowsIntoScene = 48; // a bar and a half into the scene's first stretch

struct Options {
    int frames = 30;
    int width = 1280, height = 720;
    bool sizeGiven = false;
    int scene = -1; // -1: the empty-scene frame
    bool allScenes = false;
};

struct FrameTimes {
    double medianMs = 0, fastestMs = 0, slowestMs = 0;
};

static void usage() {
    fprintf(stderr, "usage: bench_frame [--frames N] [--scene N|all] [--size WxH]\n");
    exit(2);
}

static Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!strcmp(argv[i], "--frames") && hasValue) {
            options.frames = std::max(1, atoi(argv[++i]));
        } else if (!strcmp(argv[i], "--scene") && hasValue) {
            ++i;
            if (!strcmp(argv[i], "all"))
                options.allScenes = true;
            else
                options.scene = atoi(argv[i]);
        } else if (!strcmp(argv[i], "--size") && hasValue) {
            if (sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) usage();
            options.sizeGiven = true;
        } else {
            usage();
        }
    }
    return options;
}

// Everything the program sets up between the window and the first frame, at one window size.
class DemoAtSize {
public:
    DemoAtSize(int width, int height) {
        window = new Window(WindowSettings{width, height, false, false, "MOKVART frame benchmark"});
        Canvaso::init(*window);
        // The maps skip files they loaded before; a new context needs them all again.
        assets::textures.fileTimes.clear();
        assets::materials.fileTimes.clear();
        assets::loadAll();
        sceneTable.clear();
        demoInit();
    }

    ~DemoAtSize() {
        assets::clearAll();
        delete processor;
        processor = nullptr;
        for (Fbo** fbo :
             {&demo::sceneFbo, &demo::postFbo, &demo::bloomFbo1, &demo::bloomFbo2, &demo::encodeFbo}) {
            delete *fbo;
            *fbo = nullptr;
        }
        delete demo::colorLut;
        demo::colorLut = nullptr;
        demo::lutRegistry.clear();
        Canvaso::cleanup();
        delete window;
        Window::instance = nullptr; // the next size gets a window of its own
    }

    Window* window = nullptr;
};

// Times `frames` frames after a few untimed ones; `beforeFrame` sets the parameters of each.
static FrameTimes timeFrames(ParamMap& params, int frames, const std::function<void()>& beforeFrame) {
    std::vector<double> times;
    for (int frame = 0; frame < kWarmUpFrames + frames; ++frame) {
        beforeFrame();
        auto start = std::chrono::steady_clock::now();
        composeFrame(params);
        glFinish();
        auto end = std::chrono::steady_clock::now();
        if (frame >= kWarmUpFrames)
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

static void printTimes(const std::string& what, const FrameTimes& times, int frames) {
    printf("%-52s median %7.1f ms   (%d frames, fastest %.1f, slowest %.1f)\n", what.c_str(), times.medianMs,
           frames, times.fastestMs, times.slowestMs);
    fflush(stdout);
}

static void drawNothing(ParamMap&, float, float) {}

// Empty scene with the first card fully opaque over it: the fixed cost of every frame.
static void benchEmptyScene(ParamMap& params, int width, int height, int frames) {
    DemoAtSize demo(width, height);
    sceneTable = {Scene{"empty", drawNothing}};
    for (auto& entry : params) entry.second = 0.0f;
    params["overlay"] = 0.0f;
    params["ovr_alpha"] = 1.0f;
    for (float jpeg : {0.0f, -1.0f}) {
        params["p_jpeg"] = jpeg;
        char label[96];
        snprintf(label, sizeof label, "empty scene + card, %dx%d, p_jpeg %g", width, height, double(jpeg));
        printTimes(label, timeFrames(params, frames, [] {}), frames);
    }
}

// Every parameter at `row` as the player would set it, from the committed tracks.
static void evaluateTimeline(DemoPlayer& player, double row) {
    for (auto& [name, value] : player.params)
        value = sync_track_value(sync_open_track(player.tracks, name.c_str()), row);
    player.params["p_time"] = float(row / kRowsPerSecond);
    player.params["p_beat"] = float(row / 8.0);
}

// The first bar whose "effect" selects `scene`, plus a little; -1 when the timeline never shows it.
static double rowShowingScene(DemoPlayer& player, size_t scene) {
    Track* effect = sync_open_track(player.tracks, "effect");
    for (int bar = 0; bar < kLastBar; ++bar) {
        double row = double(bar * kRowsPerBar);
        if (selectSceneIndex(sync_track_value(effect, row), sceneTable.size()) != scene) continue;
        double later = row + kRowsIntoScene;
        return selectSceneIndex(sync_track_value(effect, later), sceneTable.size()) == scene ? later : row;
    }
    return -1.0;
}

static void benchScenes(DemoPlayer& player, const Options& options) {
    DemoAtSize demo(options.width, options.height);
    std::vector<size_t> scenes;
    for (size_t i = 0; i < sceneTable.size(); ++i)
        if (options.allScenes || int(i) == options.scene) scenes.push_back(i);
    if (scenes.empty()) {
        fprintf(stderr, "no scene %d: the table has %zu\n", options.scene, sceneTable.size());
        exit(2);
    }
    for (size_t scene : scenes) {
        double row = rowShowingScene(player, scene);
        if (row < 0) row = 0;
        auto setParameters = [&] {
            evaluateTimeline(player, row);
            player.params["effect"] = float(scene);
        };
        char label[96];
        snprintf(label, sizeof label, "scene %zu \"%s\", %dx%d, row %.0f", scene,
                 sceneTable[scene].name.c_str(), options.width, options.height, row);
        printTimes(label, timeFrames(player.params, options.frames, setParameters), options.frames);
    }
}

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    if (chdir(MOK_SOURCE_DIR) != 0) {
        fprintf(stderr, "cannot enter %s\n", MOK_SOURCE_DIR);
        return 1;
    }
    installLogger(new LogSink());
    fsys::dataRoot = "data/";
    // A player without a song: shader builds register their "p_" uniforms with it, and its track set
    // reads the committed timeline; the rows are chosen here instead of by a song clock.
    ReleasePlayer player(nullptr);
    Canvaso::params = &player.params;

    if (options.scene >= 0 || options.allScenes) {
        benchScenes(player, options);
        return 0;
    }
    if (options.sizeGiven) {
        benchEmptyScene(player.params, options.width, options.height, options.frames);
        return 0;
    }
    benchEmptyScene(player.params, 1280, 720, options.frames);
    benchEmptyScene(player.params, 1920, 1080, options.frames);
    return 0;
}
