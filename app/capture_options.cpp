// Capture options: every value is checked where it is read, so the program starts only on a command
// line it can carry out to the end.
#include "app/capture_options.h"

#include "sync/fixed_step_clock.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

static constexpr double kBeatsPerBar = 4.0;
// The --size error text in parseCaptureOptions spells this limit out, as the --fps text does the
// next one; change them together.
static constexpr int32_t kMaxSide = 8192;
static constexpr int32_t kMaxFps = 1000;

static const char kUsage[] =
    "usage: mokvart-capture [options] (--png DIR | --mp4 FILE)\n"
    "       mokvart-capture [options] --frame T --png FILE\n"
    "Renders the demo offline, frame by frame, from the data/ folder of the working directory.\n"
    "  --size WxH     picture size (default 1280x720)\n"
    "  --fps N        frames per second of song time (default 60)\n"
    "  --from T       start of the range (default: the song's start)\n"
    "  --to T         end of the range, not included (default: the song's end)\n"
    "  --png DIR      numbered pictures DIR/frame_NNNNNN.png (N counts frames from the song's start)\n"
    "  --mp4 FILE     an H.264 video with the song's matching range as AAC (needs ffmpeg)\n"
    "  --frame T      one picture at time T, written to the --png FILE\n"
    "  --check-finite fail (status 3) when a render target holds a NaN or infinite value\n"
    "  --help         this text\n"
    "T is seconds (12.5) or bar:beat counted from 0 at 128 BPM, four beats a bar (8:0 = 15 s, 8:2.5).\n";

const char* captureUsage() {
    return kUsage;
}

// A whole decimal number, nothing before or after it.
static bool parseInt(const char* text, long& value) {
    // strtol would accept leading blanks and a sign, so the first character has to be a digit;
    // this also rejects empty text.
    if (!*text || !(isdigit(static_cast<unsigned char>(*text)))) return false;
    errno = 0;
    char* end = nullptr;
    value = strtol(text, &end, 10);
    // errno catches a number too large for long, and the end test catches trailing text such as
    // "60fps".
    return errno == 0 && *end == '\0';
}

// A finite decimal number without sign, nothing before or after it.
static bool parseNumber(const std::string& text, double& value) {
    // Testing the first character keeps out signs, blanks, "inf" and "nan", which strtod accepts.
    // A lone "." passes here but converts nothing, so the end test below rejects it.
    if (text.empty() || !(isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return false;
    errno = 0;
    char* end = nullptr;
    value = strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

bool parseSongTime(const std::string& text, double bpm, double& seconds) {
    const size_t colon = text.find(':');
    // Text without a colon is plain seconds, and `bpm` plays no part.
    if (colon == std::string::npos) return parseNumber(text, seconds);
    long bar = 0;
    double beat = 0.0;
    const std::string barText = text.substr(0, colon);
    // Only the first colon splits the text, so in "1:2:3" the beat part is "2:3" and fails as a
    // number.
    if (!parseInt(barText.c_str(), bar) || !parseNumber(text.substr(colon + 1), beat)) return false;
    // At 128 BPM "8:2.5" is 34.5 beats, and 34.5 * 60 / 128 = 16.171875 s. The beat is not held
    // below four: "0:8" gives the same 3.75 s as "2:0".
    seconds = (double(bar) * kBeatsPerBar + beat) * 60.0 / bpm;
    return std::isfinite(seconds);
}

// Splits at the first 'x'; a second one, as in "1280x720x2", makes the height fail to parse. The
// limits are tested on the long values before they are narrowed, and the outputs change only when
// both sides pass.
static bool parseSize(const char* text, int32_t& width, int32_t& height) {
    const char* x = strchr(text, 'x');
    if (!x) return false;
    long w = 0, h = 0;
    const std::string first(text, size_t(x - text));
    if (!parseInt(first.c_str(), w) || !parseInt(x + 1, h)) return false;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

// Walks the arguments once, then checks how the options combine, so their order on the command
// line does not matter. A repeated option overwrites its earlier value. On failure `options` may
// be partly filled and should not be used.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error) {
    bool fromGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            // Parsing goes on after --help, so a bad option later on the line is still reported as
            // an error.
            options.help = true;
            continue;
        }
        if (option == "--check-finite") {
            options.checkFinite = true;
            continue;
        }
        const bool takesValue = option == "--size" || option == "--fps" || option == "--from" ||
                                option == "--to" || option == "--png" || option == "--mp4" ||
                                option == "--frame";
        if (!takesValue) {
            error = "unknown option " + option;
            return false;
        }
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "--png --help" names a
        // folder "--help".
        const char* value = argv[++i];
        long number = 0;
        bool ok = true;
        if (option == "--size") {
            ok = parseSize(value, options.width, options.height);
            if (!ok) error = std::string("--size wants WIDTHxHEIGHT, each 1 to 8192, not \"") + value + "\"";
        } else if (option == "--fps") {
            ok = parseInt(value, number) && number >= 1 && number <= kMaxFps;
            if (ok)
                options.fps = int32_t(number);
            else
                error = std::string("--fps wants a whole number from 1 to 1000, not \"") + value + "\"";
        } else if (option == "--png" || option == "--mp4") {
            // An empty name is refused because the output check after the loop reads an empty path
            // as "not given".
            ok = *value != '\0';
            (option == "--png" ? options.pngPath : options.mp4Path) = value;
            if (!ok) error = option + " needs a file name";
        } else {
            double seconds = 0.0;
            ok = parseSongTime(value, kCaptureSongBpm, seconds);
            if (!ok) error = option + " wants seconds or bar:beat, not \"" + value + "\"";
            // The default start is 0.0, the same as an explicit "--from 0", so a separate flag
            // records that the option was used. A failed parse also stores its value here, but the
            // function then returns false.
            if (option == "--from") options.fromSeconds = seconds, fromGiven = true;
            if (option == "--to") options.toSeconds = seconds, options.toGiven = true;
            if (option == "--frame") options.frameSeconds = seconds, options.frameGiven = true;
        }
        if (!ok) return false;
    }
    // Help needs no output, so it skips the combination checks.
    if (options.help) return true;
    // The two tests are equal when both paths are missing and when both are set, so one comparison
    // demands exactly one output.
    if (options.pngPath.empty() == options.mp4Path.empty()) {
        error = "choose one output: --png or --mp4";
        return false;
    }
    if (options.frameGiven && (fromGiven || options.toGiven || !options.mp4Path.empty())) {
        error = "--frame takes one picture with --png FILE, without --from, --to or --mp4";
        return false;
    }
    return true;
}

bool checkCaptureRange(CaptureOptions& options, double songSeconds, std::string& error) {
    char text[200];
    // A single picture keeps its exact time instead of snapping to a frame, so firstFrame and
    // endFrame stay 0 and the caller renders one frame. The song's very end is still allowed.
    if (options.frameGiven) {
        if (options.frameSeconds <= songSeconds) return true;
        snprintf(text, sizeof text, "--frame %.3f s is after the song's end at %.3f s", options.frameSeconds,
                 songSeconds);
        error = text;
        return false;
    }
    // Replaces the -1 placeholder before the comparisons and the frame conversion below use it.
    if (!options.toGiven) options.toSeconds = songSeconds;
    if (options.toSeconds > songSeconds || options.fromSeconds > songSeconds) {
        snprintf(text, sizeof text, "the range %.3f-%.3f s reaches past the song's end at %.3f s",
                 options.fromSeconds, options.toSeconds, songSeconds);
        error = text;
        return false;
    }
    // Both ends round the same way, so a range ending at 2 s and another starting at 2 s meet at
    // frame 120 at 60 fps, with no frame repeated or missed.
    options.firstFrame = FixedStepClock::frameNearest(options.fromSeconds, options.fps);
    options.endFrame = FixedStepClock::frameNearest(options.toSeconds, options.fps);
    // Also catches a start later than the end, which the song-length test lets through. A short
    // range can be empty too: 1.000 to 1.004 s at 60 fps snaps to frame 60 at both ends.
    if (options.endFrame <= options.firstFrame) {
        snprintf(text, sizeof text, "the range %.3f-%.3f s holds no frame at %d fps", options.fromSeconds,
                 options.toSeconds, options.fps);
        error = text;
        return false;
    }
    return true;
}
