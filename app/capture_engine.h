// The engine as the capture program runs it: the demo's start-up without launcher, sound device or
// visible window (SDL's offscreen video driver unless another is chosen), at the picture's size,
// and its shut-down. Also the song decoded whole, for the capture's length and audio.
#pragma once

#include "platform/window.h"
#include "sync/demo_player.h"

#include <cstdint>
#include <memory>
#include <vector>

class CaptureEngine {
public:
    // Window, player with the demo's seeded parameters, renderer, assets, demo initialisation.
    CaptureEngine(int32_t width, int32_t height);
    ~CaptureEngine();
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    DemoPlayer& player() { return *demoPlayer; }

private:
    std::unique_ptr<Window> window;
    DemoPlayer* demoPlayer = nullptr;
};

// Decodes the song under the data root to 44100 Hz 16-bit stereo; an unreadable or undecodable song
// is fatal, as in the demo.
void loadSongPcm(std::vector<int16_t>& pcm);
