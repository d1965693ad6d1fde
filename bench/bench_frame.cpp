// Frame cost: times whole frames of the demo (scene, overlay, two bloom passes, "post", optional
// "jpgify_encode", "jpgify_decode") with the real data, and prints the median, fastest and slowest
// frame. Presenting is not timed: each frame ends with glFinish instead. Prints figures only.
//
//   bench_frame [--frames N]                 empty scene + the first card, 1280x720 and 1920x1080,
//                                            "p_jpeg" 0 and -1
//   bench_frame --scene N|NAME|all [--size WxH]  scene N or NAME (or every scene) of the table, with the
//                                            parameters the committed timeline gives a little way into
//                                            the scene's first stretch; 1280x720 unless --size
//   --passes                                 also the median time per program of the frame (the
//                                            renderer's draw recorder finishes GL before each draw,
//                                            which makes the frame itself a little slower), and as a
//                                            multiple of a plain full-size copy pass timed alongside
//   --dump DIR                               also writes the window picture of each frame set's last
//                                            frame to DIR/NAME.ppm, for before-and-after comparisons
//                                            (DIR is made if missing; a relative DIR is taken from the
//                                            folder the bench was started in)
//   --cpu-time                               times the process's CPU time (all renderer threads) instead
//                                            of wall time: steadier on a busy machine, and the ratios to
//                                            the copy stay comparable
//   --summary                                one line per frame set for scripts, after the figures:
//                                            "summary scene=NAME size=WxH frame_ms=F copy_ms=F
//                                            x_copy=F heaviest=PROGRAM:F,... nonfinite=N" (the copy
//                                            is timed also without --passes; "heaviest" lists up to
//                                            three programs as multiples of the copy and needs
//                                            --passes, "-" otherwise; "nonfinite" counts infinite and
//                                            NaN values in the float targets after a frame)
//
// Run from anywhere: it works in the repository root, like the program. Needs a display (xvfb-run)
// or SDL_VIDEODRIVER=offscreen.
#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/texture.h"
#include "demo/compose.h"
#include "demo/demo_init.h"
#include "demo/demo_state.h"
#include "demo/show_names.h"
#include "platform/fsys.h"
#include "platform/huge_pages.h"
#include "platform/window.h"
#include "render/canvaso.h"
#include "render/fbo.h"
#include "render/readback.h"
#include "sync/data.h"
#include "sync/demo_player.h"
#include "sync/scene.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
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
    bool passes = false;
    bool summary = false;
    std::string dumpDirectory; // empty: no pictures
};

struct FrameTimes {
    double medianMs = 0, fastestMs = 0, slowestMs = 0;
    // With --passes: per program (or scene material), in order of first use, its median share of a frame.
    std::vector<std::pair<std::string, double>> passMedianMs;
    double copyMs = 0;  // median of the full-size reference copy; 0 when it was not timed
    long nonFinite = 0; // infinite or NaN channel values in the float targets after a frame
};

// Wall time, or with --cpu-time the CPU time of the whole process (every renderer thread's work),
// which other work on a busy machine disturbs far less.
static bool timeCpu = false;

static double nowMs() {
    if (timeCpu) return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Splits each frame at the renderer's draws: GL is finished before every draw, and the time since the
// previous draw goes to that draw's program (its material for scene draws). The first slot holds the
// scene framebuffer's clear and whatever the scene does before its first draw.
class PassClock {
public:
    void startFrame() {
        frameTotals.clear();
        current = "clear + scene set-up";
        mark = nowMs();
    }
    void draw(const std::string& label) {
        glFinish();
        lap();
        current = label;
    }
    void endFrame() {
        lap();
        for (const auto& [label, ms] : frameTotals) samples[label].push_back(ms);
    }
    std::vector<std::pair<std::string, double>> medians() const {
        std::vector<std::pair<std::string, double>> result;
        for (const std::string& label : order) result.emplace_back(label, median(samples.at(label)));
        return result;
    }

private:
    void lap() {
        double now = nowMs();
        if (!samples.count(current) && !frameTotals.count(current)) order.push_back(current);
        frameTotals[current] += now - mark;
        mark = now;
    }
    std::string current;
    double mark = 0;
    std::map<std::string, double> frameTotals;
    std::map<std::string, std::vector<double>> samples;
    std::vector<std::string> order;
};

// A scene given by its name in the scene table or by its number.
static int sceneNumber(const char* text) {
    for (size_t i = 0; i < demo::kSceneCount; ++i)
        if (!strcmp(text, demo::kSceneNames[i])) return int(i);
    return atoi(text);
}

// The yardstick the passes are measured against: a plain copy drawn as the chain draws its passes
// (the full-screen quad, blending on), into the post target at full size, the first bloom target at
// half size and the window. Timed after every frame, so it shares the frame's machine load.
struct CopyReference {
    const char* label;
    Fbo** target; // nullptr: the window
    Fbo** source;
    int shrink; // source texels per target pixel in each direction
};
static const CopyReference kCopyReferences[] = {
    {"(reference) copy, full size", &demo::postFbo, &demo::sceneFbo, 1},
    {"(reference) copy, half size", &demo::bloomFbo1, &demo::sceneFbo, 2},
    {"(reference) copy, to the window", nullptr, &demo::postFbo, 1},
};

static GLuint compileCopyProgram() {
    const char* vertex = "#version 330\nlayout(location = 0) in vec4 position;\n"
                         "void main() { gl_Position = vec4(position.xy, 0.0, 1.0); }\n";
    const char* fragment =
        "#version 330\nuniform sampler2D source;\nuniform int shrink;\n"
        "layout(location = 0) out vec4 fragColor;\n"
        "void main() {\n"
        "    fragColor = vec4(texelFetch(source, ivec2(gl_FragCoord.xy) * shrink, 0).rgb, 1.0);\n"
        "}\n";
    GLuint program = glCreateProgram();
    for (auto [type, text] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        fprintf(stderr, "the copy program does not link\n");
        exit(1);
    }
    return program;
}

static void timeCopyReferences(GLuint program, std::map<std::string, std::vector<double>>& samples) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "source"), 0);
    glActiveTexture(GL_TEXTURE0);
    for (const CopyReference& copy : kCopyReferences) {
        if (copy.target) {
            (*copy.target)->bind(GL_FRAMEBUFFER);
            (*copy.target)->setViewport();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, Window::instance->width(), Window::instance->height());
        }
        glBindTexture(GL_TEXTURE_2D, (*copy.source)->texture(0)->id);
        glUniform1i(glGetUniformLocation(program, "shrink"), copy.shrink);
        glFinish();
        double start = nowMs();
        Canvaso::drawFullscreenQuad();
        glFinish();
        samples[copy.label].push_back(nowMs() - start);
    }
}

static void usage() {
    fprintf(stderr, "usage: bench_frame [--frames N] [--scene N|NAME|all] [--size WxH] [--passes] "
                    "[--summary] [--cpu-time]\n"
                    "                   [--dump DIR]\n");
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
                options.scene = sceneNumber(argv[i]);
        } else if (!strcmp(argv[i], "--passes")) {
            options.passes = true;
        } else if (!strcmp(argv[i], "--dump") && hasValue) {
            options.dumpDirectory = argv[++i];
        } else if (!strcmp(argv[i], "--cpu-time")) {
            timeCpu = true;
        } else if (!strcmp(argv[i], "--summary")) {
            options.summary = true;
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
        demoInit(width, height);
    }

    ~DemoAtSize() {
        shutDownDemo(ShutDownFramebuffers::All);
        delete demo::colorLut;
        demo::colorLut = nullptr;
        demo::lutRegistry.clear();
        delete window;
        Window::instance = nullptr; // the next size gets a window of its own
    }

    Window* window = nullptr;
};

// Texels with an infinite or NaN channel in the float colour targets of the demo as the last frame
// left them.
static long countNonFinitePixels() {
    long count = 0;
    for (Fbo* fbo : {demo::sceneFbo, demo::bloomFbo1, demo::bloomFbo2, demo::glowFbo})
        count += long(Canvaso::countNonFiniteTexels(*fbo));
    return count;
}

// Times `frames` frames after a few untimed ones; `beforeFrame` sets the parameters of each. The copy
// references are timed after every timed frame when `passes` or `timeCopy` asks for them.
static FrameTimes timeFrames(ParamMap& params, int frames, bool passes, bool timeCopy,
                             const std::function<void()>& beforeFrame) {
    std::vector<double> times;
    PassClock passClock;
    std::map<std::string, std::vector<double>> copySamples;
    const bool copies = passes || timeCopy;
    GLuint copyProgram = copies ? compileCopyProgram() : 0;
    bool timing = false;
    long nonFinite = 0;
    if (passes)
        Canvaso::setDrawRecorder([&](const Canvaso::DrawRecord& record) {
            if (timing) passClock.draw(record.material);
        });
    for (int frame = 0; frame < kWarmUpFrames + frames; ++frame) {
        beforeFrame();
        timing = frame >= kWarmUpFrames;
        double start = nowMs();
        if (timing) passClock.startFrame();
        composeFrame(params);
        glFinish();
        if (timing) passClock.endFrame();
        double end = nowMs();
        if (frame == kWarmUpFrames - 1) nonFinite = countNonFinitePixels(); // untimed frame
        if (timing) times.push_back(end - start);
        if (timing && copies) {
            timing = false; // the copies are no part of the frame's passes
            timeCopyReferences(copyProgram, copySamples);
        }
    }
    Canvaso::setDrawRecorder(nullptr);
    std::sort(times.begin(), times.end());
    FrameTimes result{times[times.size() / 2], times.front(), times.back(), {}};
    result.nonFinite = nonFinite;
    if (passes) result.passMedianMs = passClock.medians();
    if (copies) {
        for (const CopyReference& copy : kCopyReferences)
            result.passMedianMs.emplace_back(copy.label, median(copySamples[copy.label]));
        result.copyMs = median(copySamples[kCopyReferences[0].label]);
        glDeleteProgram(copyProgram);
    }
    return result;
}

static void printTimes(const std::string& what, const FrameTimes& times, int frames) {
    printf("%-52s median %7.1f ms   (%d frames, fastest %.1f, slowest %.1f)\n", what.c_str(), times.medianMs,
           frames, times.fastestMs, times.slowestMs);
    for (const auto& [label, ms] : times.passMedianMs)
        printf("    %-48s %7.1f ms  %5.2fx copy\n", label.c_str(), ms,
               times.copyMs > 0 ? ms / times.copyMs : 0.0);
    fflush(stdout);
}

// One more frame, untimed (the copy references overwrite the post target and the window), and its
// picture in the window before any swap, as a binary PPM, top row first.
static void dumpFramePicture(ParamMap& params, const std::function<void()>& beforeFrame,
                             const std::string& directory, const std::string& name) {
    beforeFrame();
    composeFrame(params);
    glFinish();
    const int width = Window::instance->width(), height = Window::instance->height();
    std::vector<uint8_t> rgb;
    Canvaso::readWindowPixels(width, height, rgb);
    const std::string path = directory + "/" + name + ".ppm";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    fwrite(rgb.data(), 1, rgb.size(), file);
    fclose(file);
}

// One line of fixed key=value fields for scripts; names hold no spaces.
static void printSummary(const std::string& name, int width, int height, const FrameTimes& times) {
    const double copyMs = times.copyMs;
    std::vector<std::pair<std::string, double>> programs;
    for (const auto& [label, ms] : times.passMedianMs)
        if (label.find(' ') == std::string::npos) programs.emplace_back(label, ms);
    std::stable_sort(programs.begin(), programs.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string heaviest;
    for (size_t i = 0; i < programs.size() && i < 3 && copyMs > 0; ++i) {
        char entry[96];
        snprintf(entry, sizeof entry, "%s%s:%.2f", i ? "," : "", programs[i].first.c_str(),
                 programs[i].second / copyMs);
        heaviest += entry;
    }
    printf("summary scene=%s size=%dx%d frame_ms=%.1f copy_ms=%.2f x_copy=%.2f heaviest=%s nonfinite=%ld\n",
           name.c_str(), width, height, times.medianMs, copyMs, copyMs > 0 ? times.medianMs / copyMs : 0.0,
           heaviest.empty() ? "-" : heaviest.c_str(), times.nonFinite);
    fflush(stdout);
}

static void drawNothing(ParamMap&, float, float) {}

// Empty scene with the first card fully opaque over it: the fixed cost of every frame.
static void benchEmptyScene(ParamMap& params, int width, int height, const Options& options) {
    DemoAtSize demo(width, height);
    sceneTable = {Scene{"empty", drawNothing}};
    for (auto& entry : params) entry.second = 0.0f;
    params["overlay"] = 0.0f;
    params["ovr_alpha"] = 1.0f;
    for (float jpeg : {0.0f, -1.0f}) {
        params["p_jpeg"] = jpeg;
        char label[96];
        snprintf(label, sizeof label, "empty scene + card, %dx%d, p_jpeg %g", width, height, double(jpeg));
        FrameTimes times = timeFrames(params, options.frames, options.passes, options.summary, [] {});
        printTimes(label, times, options.frames);
        char name[48];
        snprintf(name, sizeof name, "empty+card,p_jpeg=%g", double(jpeg));
        if (options.summary) printSummary(name, width, height, times);
        if (!options.dumpDirectory.empty())
            dumpFramePicture(
                params, [] {}, options.dumpDirectory, name);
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
        FrameTimes times =
            timeFrames(player.params, options.frames, options.passes, options.summary, setParameters);
        printTimes(label, times, options.frames);
        if (options.summary) printSummary(sceneTable[scene].name, options.width, options.height, times);
        if (!options.dumpDirectory.empty())
            dumpFramePicture(player.params, setParameters, options.dumpDirectory, sceneTable[scene].name);
    }
}

int main(int argc, char** argv) {
    platform::restartWithHugePages(argv);
    Options options = parseOptions(argc, argv);
    if (!options.dumpDirectory.empty()) {
        // Before entering the source folder, so a relative folder means what the caller meant.
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::absolute(options.dumpDirectory, error);
        if (!error) std::filesystem::create_directories(folder, error);
        if (error) {
            fprintf(stderr, "cannot make %s: %s\n", options.dumpDirectory.c_str(), error.message().c_str());
            return 1;
        }
        options.dumpDirectory = folder.string();
    }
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
        benchEmptyScene(player.params, options.width, options.height, options);
        return 0;
    }
    benchEmptyScene(player.params, 1280, 720, options);
    benchEmptyScene(player.params, 1920, 1080, options);
    return 0;
}
