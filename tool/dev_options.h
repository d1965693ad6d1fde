// The developer program's command line: window size and mode, where to start, what to loop, how far
// the sound lags the picture, and whether to play it at all. Parsing only; nothing here opens anything.
#pragma once

#include <string>
#include <vector>

struct DevOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool startAtGiven = false;
    double startBar = 0.0; // bar plus beat / 4
    bool loopGiven = false;
    int loopFromBar = 0;
    int loopToBar = 0;
    double audioOffsetMs = 0.0;
    bool mute = false;
    bool help = false;
};

namespace tool {

// Reads the arguments after the program name; false with a one-line reason in `error` for an unknown
// option, a missing or malformed value, or an empty loop.
bool parseDevOptions(const std::vector<std::string>& args, DevOptions& options, std::string& error);

// Every option and every key, for --help and for the usage after a bad option.
std::string devUsage(const std::string& program);

} // namespace tool
