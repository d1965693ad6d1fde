// mokvart-capture: renders the demo offline, frame by frame on a fixed-step clock, into numbered
// PNG files, one PNG, or an MP4 with the song's matching audio. No launcher and no visible window
// (SDL's offscreen video driver unless another is chosen), no sound device. Bad input ends with
// status 2 before anything is rendered; Ctrl-C stops after the current frame and keeps what was
// rendered; a fatal error behaves as in the demo (status 1).
#define SDL_MAIN_HANDLED
#include "app/capture_engine.h"
#include "app/capture_options.h"
#include "app/capture_progress.h"
#include "app/capture_writer.h"
#include "app/logger.h"
#include "demo/frame.h"
#include "demo/frame_readback.h"
#include "render/readback.h"
#include "platform/clock.h"
#include "platform/fsys.h"
#include "platform/huge_pages.h"
#include "platform/interrupt.h"
#include "platform/subprocess.h"
#include "sync/demo_player.h"
#include "sync/fixed_step_clock.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

static constexpr int kStatusUsage = 2;
static constexpr int kStatusNotFinite = 3;
static constexpr int kStatusInterrupted = 130;

static int usageError(const std::string& message) {
    fprintf(stderr, "mokvart-capture: %s\n\n%s", message.c_str(), captureUsage());
    return kStatusUsage;
}

static int inputError(const std::string& message) {
    fprintf(stderr, "mokvart-capture: %s\n", message.c_str());
    return kStatusUsage;
}

// The frames of the range in order, each handed to the writer; stops early on Ctrl-C, on a writer
// failure or on a non-finite target. Returns the frames rendered.
static int64_t renderRange(DemoPlayer& player, const CaptureOptions& options, FrameWriter& writer,
                           CaptureProgress& progress, std::string& notFinite) {
    const int64_t total = options.frameGiven ? 1 : options.endFrame - options.firstFrame;
    FixedStepClock clock(options.firstFrame, options.fps, kCaptureSongBpm, kCaptureRowsPerBeat);
    int64_t done = 0;
    while (done < total && !platform::interruptRequested()) {
        const int64_t songFrame = clock.nextFrame();
        const FrameTime time = options.frameGiven
                                   ? frameTimeAt(options.frameSeconds, kCaptureSongBpm, kCaptureRowsPerBeat)
                                   : clock.sample();
        renderFrame(player, time);
        std::string report;
        if (options.checkFinite && !demoTargetsFinite(report)) {
            char at[64];
            snprintf(at, sizeof at, "at %.4f s (row %.2f): ", time.seconds, time.row);
            notFinite = at + report;
            break;
        }
        CapturedFrame frame;
        frame.songFrame = songFrame;
        Canvaso::readWindowPixels(options.width, options.height, frame.rgb);
        if (!writer.push(std::move(frame))) break;
        ++done;
        progress.update(done);
    }
    return done;
}

static int runCapture(int argc, char** argv) {
    CaptureOptions options;
    std::string error;
    if (!parseCaptureOptions(argc - 1, argv + 1, options, error)) return usageError(error);
    if (options.help) {
        fputs(captureUsage(), stdout);
        return 0;
    }
    if (!options.mp4Path.empty() && (options.width % 2 || options.height % 2))
        return usageError("--mp4 needs an even width and height (H.264 yuv420p)");
    if (!options.mp4Path.empty() && !platform::findProgram("ffmpeg"))
        return inputError("ffmpeg was not found on PATH; install the Debian package \"ffmpeg\" "
                          "(apt-get install ffmpeg)");

    installLogger(new LogSink());
    fsys::fileSource = 0;
    fsys::dataRoot = "data/";
    clockFrequency = platform::readPerformanceFrequency();
    clockStart = platform::readPerformanceCounter();

    std::vector<int16_t> pcm;
    loadSongPcm(pcm);
    const SongAudio audio{&pcm, 44100, 2};
    const double songSeconds = double(pcm.size() / size_t(audio.channels)) / audio.sampleRate;
    if (!checkCaptureRange(options, songSeconds, error)) return inputError(error);

    std::unique_ptr<FrameSink> sink;
    if (!options.mp4Path.empty())
        sink = std::make_unique<Mp4Sink>(options.mp4Path, options.width, options.height, options.fps,
                                         options.firstFrame, audio);
    else if (options.frameGiven)
        sink = std::make_unique<PngFileSink>(options.pngPath, options.width, options.height);
    else
        sink = std::make_unique<PngFolderSink>(options.pngPath, options.width, options.height);
    // From here on Ctrl-C only asks the run to stop, so an output already opened is cleaned up.
    platform::installInterruptHandlers();
    if (!sink->open(error)) return inputError(error);

    auto engine = std::make_unique<CaptureEngine>(options.width, options.height);
    FrameWriter writer(*sink);
    CaptureProgress progress(options.frameGiven ? 1 : options.endFrame - options.firstFrame);
    std::string notFinite;
    const int64_t rendered = renderRange(engine->player(), options, writer, progress, notFinite);
    const bool writtenAll = writer.finish();
    progress.finish(rendered); // after the queue has drained, so the figures include the writing
    engine.reset();

    if (!writtenAll) {
        sink->discard();
        fprintf(stderr, "mokvart-capture: %s\n", writer.error().c_str());
        return 1;
    }
    if (!notFinite.empty()) {
        sink->discard();
        fprintf(stderr, "mokvart-capture: non-finite values in the render targets %s\n", notFinite.c_str());
        return kStatusNotFinite;
    }
    if (rendered == 0 || !sink->commit(writer.framesWritten(), error)) {
        sink->discard();
        fprintf(stderr, "mokvart-capture: %s\n",
                error.empty() ? "interrupted before any frame" : error.c_str());
        return platform::interruptRequested() ? kStatusInterrupted : 1;
    }
    const std::string output = options.mp4Path.empty() ? options.pngPath : options.mp4Path;
    if (platform::interruptRequested()) {
        fprintf(stderr, "mokvart-capture: interrupted; %lld frames written to %s\n",
                static_cast<long long>(rendered), output.c_str());
        return kStatusInterrupted;
    }
    fprintf(stderr, "mokvart-capture: %lld frames written to %s\n", static_cast<long long>(rendered),
            output.c_str());
    return 0;
}

int main(int argc, char** argv) {
    platform::restartWithHugePages(argv);
    SDL_SetMainReady();
    exit(runCapture(argc, argv));
}
