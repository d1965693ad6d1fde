// Start-up cost: times what the program does between the launcher's "start" and the first frame on
// screen, stage by stage, in the program's order: window (created, cleared, presented), song decode,
// player, renderer and tool, textures, shaders, materials, meshes, demo set-up, playback (started as
// the program starts it, waiting for the song's samples when they are still being decoded ahead),
// first frame (composed and presented). The launcher itself is skipped. Prints figures only.
//
//   bench_startup [--serial] [--size WxH] [--launcher-ms N]
//     --serial        decodes the song and the textures on the GL thread, one after another (no
//                     decoding ahead)
//     --launcher-ms N how long the launcher is taken to be shown (default 0: accepted at once); the
//                     program decodes the song and the textures ahead while it is, and this time
//                     is not counted
//
// Starts itself again with huge pages, as the programs do; GLIBC_TUNABLES=glibc.malloc.hugetlb=0 times
// the start-up without them. Runs from the repository root's data/ wherever it is started. Needs a
// display (xvfb-run) or SDL_VIDEODRIVER=offscreen; SDL_AUDIODRIVER=dummy where there is no sound device.
#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/texture.h"
#include "assets/texture_prefetch.h"
#include "demo/demo_init.h"
#include "demo/frame.h"
#include "platform/fsys.h"
#include "platform/huge_pages.h"
#include "platform/song.h"
#include "platform/song_prefetch.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "sync/demo_player.h"
#include "sync/frame_clock.h"
#include "tool/tool.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

// The program's own song and tempo.
static constexpr const char* kSongFile = "kelmo_10.mp3";
static constexpr double kSongBpm = 128.0;

// CPU time of the whole process: the GL thread, the decoding threads and the renderer's threads. Next
// to a stage's wall time it shows how much of the stage was waiting (CPU well below wall) and how much
// other threads worked meanwhile (CPU above wall).
static double processCpuMs() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

class StageClock {
public:
    void lap(const char* stage) {
        Clock::time_point now = Clock::now();
        const double cpu = processCpuMs();
        stages.push_back(
            {stage, std::chrono::duration<double, std::milli>(now - mark).count(), cpu - cpuMark});
        mark = now;
        cpuMark = cpu;
    }
    void print(bool ahead, int launcherMs) const {
        double total = 0, totalCpu = 0;
        printf("    %-34s %8s    %s\n", "stage", "wall", "CPU, all threads");
        for (const Stage& stage : stages) {
            printf("    %-34s %8.1f ms %8.1f ms\n", stage.name.c_str(), stage.ms, stage.cpuMs);
            total += stage.ms;
            totalCpu += stage.cpuMs;
        }
        printf("    %-34s %8.1f ms %8.1f ms  (textures decoded %s)\n", "launcher accepted to first frame",
               total, totalCpu, ahead ? "ahead on worker threads" : "one after another");
        printf("summary startup_ms=%.1f", total);
        for (const Stage& stage : stages) printf(" %s_ms=%.1f", stage.name.c_str(), stage.ms);
        printf(" cpu_ms=%.1f decode_ahead=%d launcher_ms=%d\n", totalCpu, ahead ? 1 : 0, launcherMs);
    }

private:
    struct Stage {
        std::string name;
        double ms;
        double cpuMs;
    };
    Clock::time_point mark = Clock::now();
    double cpuMark = processCpuMs();
    std::vector<Stage> stages;
};

int main(int argc, char** argv) {
    platform::restartWithHugePages(argv);
    bool ahead = true;
    int width = 1280, height = 720, launcherMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--serial")) {
            ahead = false;
        } else if (!strcmp(argv[i], "--launcher-ms") && i + 1 < argc) {
            launcherMs = atoi(argv[++i]);
        } else if (!strcmp(argv[i], "--size") && i + 1 < argc &&
                   sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else {
            fprintf(stderr, "usage: bench_startup [--serial] [--size WxH] [--launcher-ms N]\n");
            return 2;
        }
    }
    if (chdir(MOK_SOURCE_DIR) != 0) {
        fprintf(stderr, "cannot enter %s\n", MOK_SOURCE_DIR);
        return 1;
    }
    installLogger(new LogSink());
    fsys::dataRoot = "data/";
    initAudio();

    if (ahead) {
        platform::prefetchSongDecode(fsys::buildDataPath(kSongFile));
        assets::prefetchTextureFolder();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(launcherMs)); // the launcher is shown

    StageClock clock; // the launcher has just been accepted
    Window* window = new Window(WindowSettings{width, height, false, false, "MOKVART start-up benchmark"});
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window->swap();
    clock.lap("window");
    Song* song = new Song(kSongFile, kSongBpm);
    clock.lap("song");
    DemoPlayer* player = new ReleasePlayer(song);
    Canvaso::params = &player->params;
    seedStartupParameters(player->params);
    Canvaso::init(*window);
    Tool* tool = new Tool(window, player);
    clock.lap("player_renderer_tool");
    // assets::loadAll(), one map at a time.
    assets::textures.loadAssets();
    assets::finishTexturePrefetch();
    clock.lap("textures");
    assets::shaders.loadAssets();
    clock.lap("shaders");
    assets::materials.loadAssets();
    clock.lap("materials");
    assets::meshes.loadAssets();
    clock.lap("meshes");
    demoInit(currentWindowSettings.width, currentWindowSettings.height);
    clock.lap("demo_setup");
    player->play();
    window->input->update();
    clock.lap("playback");
    renderFrame(*player, frameTimeAt(0.0, kSongBpm, song->rowsPerBeat));
    window->swap();
    glFinish();
    clock.lap("first_frame");

    fflush(stderr);
    clock.print(ahead, launcherMs);
    delete tool;
    delete player;
    delete song;
    // The process ends here; the window and GL objects go with it.
    return 0;
}
