// The command line of the capture program: what to render (a range of the song or one instant), at
// which size and rate, and where to write it. Parsing and checking only; nothing here touches files.
#pragma once

#include <cstdint>
#include <string>

// The song every capture renders: its tempo and sync rows per beat.
constexpr double kCaptureSongBpm = 128.0;
constexpr int32_t kCaptureRowsPerBeat = 8;

struct CaptureOptions {
    int32_t width = 1280;
    int32_t height = 720;
    int32_t fps = 60;
    double fromSeconds = 0.0;
    double toSeconds = -1.0; // the song's end when not given
    bool toGiven = false;
    bool frameGiven = false; // one picture at `frameSeconds`
    double frameSeconds = 0.0;
    std::string pngPath; // a folder for a range, a file for --frame
    std::string mp4Path;
    bool checkFinite = false; // fail when a render target holds NaN or Inf
    bool help = false;
    // Filled by checkCaptureRange: song frames [firstFrame, endFrame) at `fps`.
    int64_t firstFrame = 0;
    int64_t endFrame = 0;
};

// Fills `options` from the arguments after the program name; false with a one-line reason in `error`.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error);

// Song time from "SECONDS" or "BAR:BEAT" (bars of four beats at `bpm`, both counted from 0, the beat
// may have a fraction); false when the text is neither or negative.
bool parseSongTime(const std::string& text, double bpm, double& seconds);

// Checks the range (or the one instant) against the song's length, which ends the last range, and
// turns the range into song frames: each end snaps to the nearest frame.
bool checkCaptureRange(CaptureOptions& options, double songSeconds, std::string& error);

// The usage text printed by --help and after a usage error.
const char* captureUsage();
