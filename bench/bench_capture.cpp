// Capture overhead: renders the same range of the show in one process at the same size, as plain
// frames (compose, then glFinish: the frame bench_frame times) and the way mokvart-capture does (read
// back, queued to the writer thread, encoded by ffmpeg to H.264 or written as PNG files), and prints
// the time per frame of both and their ratio. The two alternate over several rounds of the same
// frames, so a machine whose load drifts weighs on both alike. Figures only, no verdict.
//
//   bench_capture [--size WxH] [--fps N] [--from SECONDS] [--frames N] [--rounds N] [--png]
//
// Run from anywhere; it works in the repository root. Needs ffmpeg for the video, and a display or
// none (SDL's offscreen driver).
#include "app/capture_engine.h"
#include "app/capture_options.h"
#include "app/capture_writer.h"
#include "app/logger.h"
#include "demo/frame.h"
#include "demo/frame_readback.h"
#include "render/readback.h"
#include "platform/fsys.h"
#include "sync/fixed_step_clock.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

static constexpr int kWarmUpFrames = 4;

struct Options {
    int32_t width = 1280, height = 720, fps = 60, frames = 60, rounds = 3;
    double fromSeconds = 30.0;
    bool png = false;
};

static Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--size") && more &&
            sscanf(argv[i + 1], "%dx%d", &options.width, &options.height) == 2)
            ++i;
        else if (!strcmp(argv[i], "--fps") && more)
            options.fps = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--from") && more)
            options.fromSeconds = atof(argv[++i]);
        else if (!strcmp(argv[i], "--frames") && more)
            options.frames = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--rounds") && more)
            options.rounds = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--png"))
            options.png = true;
        else {
            fprintf(stderr, "usage: bench_capture [--size WxH] [--fps N] [--from SECONDS] [--frames N] "
                            "[--rounds N] [--png]\n");
            exit(2);
        }
    }
    if (options.width < 2 || options.height < 2 || options.fps < 1 || options.frames < 1 ||
        options.rounds < 1)
        exit(2);
    return options;
}

static double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Plain frames: what bench_frame measures, on the range's own frames; each frame's ms into `times`.
static void timePlainFrames(DemoPlayer& player, const Options& options, int64_t firstFrame,
                            std::vector<double>& times) {
    FixedStepClock clock(firstFrame, options.fps, kCaptureSongBpm, kCaptureRowsPerBeat);
    for (int frame = 0; frame < options.frames; ++frame) {
        const Clock::time_point start = Clock::now();
        renderFrame(player, clock.sample());
        glFinish();
        times.push_back(secondsSince(start) * 1000.0);
    }
}

// The capture path over the same frames, until the last one is written. Returns ms per frame.
static double timeCapturedFrames(DemoPlayer& player, const Options& options, int64_t firstFrame,
                                 const std::vector<int16_t>& pcm, const std::string& scratch) {
    std::unique_ptr<FrameSink> sink;
    if (options.png)
        sink = std::make_unique<PngFolderSink>(scratch, options.width, options.height);
    else
        sink = std::make_unique<Mp4Sink>(scratch + "/bench.mp4", options.width, options.height, options.fps,
                                         firstFrame, SongAudio{&pcm, 44100, 2});
    std::string error;
    if (!sink->open(error)) {
        fprintf(stderr, "bench_capture: %s\n", error.c_str());
        exit(1);
    }
    FixedStepClock clock(firstFrame, options.fps, kCaptureSongBpm, kCaptureRowsPerBeat);
    FrameWriter writer(*sink);
    const Clock::time_point start = Clock::now();
    for (int frame = 0; frame < options.frames; ++frame) {
        CapturedFrame captured;
        captured.songFrame = clock.nextFrame();
        renderFrame(player, clock.sample());
        Canvaso::readWindowPixels(options.width, options.height, captured.rgb);
        if (!writer.push(std::move(captured))) break;
    }
    const bool written = writer.finish();
    const double ms = secondsSince(start) * 1000.0 / options.frames;
    if (!written) fprintf(stderr, "bench_capture: %s\n", writer.error().c_str());
    sink->discard();
    return ms;
}

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (chdir(MOK_SOURCE_DIR) != 0) return 1;
    installLogger(new LogSink());
    fsys::dataRoot = "data/";
    std::vector<int16_t> pcm;
    loadSongPcm(pcm);
    const std::string scratch = (std::filesystem::temp_directory_path() / "bench_capture.XXXXXX").string();
    std::vector<char> name(scratch.begin(), scratch.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return 1;

    CaptureEngine engine(options.width, options.height);
    const int64_t firstFrame = FixedStepClock::frameNearest(options.fromSeconds, options.fps);
    FixedStepClock warmUp(firstFrame, options.fps, kCaptureSongBpm, kCaptureRowsPerBeat);
    for (int frame = 0; frame < kWarmUpFrames; ++frame) renderFrame(engine.player(), warmUp.sample());
    glFinish();
    std::vector<double> plainTimes;
    double capturedMs = 0.0;
    for (int round = 0; round < options.rounds; ++round) {
        timePlainFrames(engine.player(), options, firstFrame, plainTimes);
        capturedMs +=
            timeCapturedFrames(engine.player(), options, firstFrame, pcm, name.data()) / options.rounds;
    }
    std::filesystem::remove_all(name.data());
    double plainMeanMs = 0.0;
    for (double t : plainTimes) plainMeanMs += t / double(plainTimes.size());
    std::sort(plainTimes.begin(), plainTimes.end());
    const double plainMedianMs = plainTimes[plainTimes.size() / 2];

    printf("range: %d frames from %.3f s at %d fps, %dx%d, %d rounds\n", options.frames,
           double(firstFrame) / options.fps, options.fps, options.width, options.height, options.rounds);
    printf("plain frame (compose + glFinish): median %.1f ms, mean %.1f ms (%.2f fps)\n", plainMedianMs,
           plainMeanMs, 1000.0 / plainMeanMs);
    printf("capture to %s: %.1f ms per frame (%.2f fps)\n", options.png ? "PNG" : "H.264 MP4", capturedMs,
           1000.0 / capturedMs);
    printf("overhead: %.3f x the mean plain frame\n", capturedMs / plainMeanMs);
    return 0;
}
