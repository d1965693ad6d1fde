// The developer overlay drawn with Dear ImGui over the finished frame: where the song is (time,
// bar:beat, row, scene), what a frame costs (with a graph of the last ones), every parameter with its
// value (sorted, filterable), what failed to reload and the last warnings. Needs the Tool, which owns
// the library's context, font and draw objects. Never writes a settings file.
#pragma once

#include "sync/param_map.h"

#include <array>
#include <map>
#include <string>

// What the overlay reports about the transport this frame.
struct DevOverlayStatus {
    double seconds = 0.0;
    double row = 0.0;
    int bar = 0;
    int beat = 0;
    std::string scene;
    bool paused = false;
    bool looping = false;
    int loopFromBar = 0;
    int loopToBar = 0;
};

class DevOverlay {
public:
    static constexpr int kFrameHistory = 120;
    static constexpr int kWarningsShown = 8;

    bool visible = false;

    // Input, fed by the program from its window events. Keys are SDL scancodes, as the Tool's key map
    // says; positions are window pixels from the top-left corner.
    void keyEvent(int scancode, bool down, bool shift, bool ctrl, bool alt);
    void textEvent(const char* utf8);
    void mouseMoveEvent(float x, float y);
    void mouseButtonEvent(int button, bool down);
    void mouseWheelEvent(float dy);
    // While true, typed keys belong to the overlay (the filter field), not to the transport.
    bool wantsKeyboard() const;

    // Keeps `milliseconds` for the frame-time line and graph; call once per frame, shown or not.
    void noteFrameTime(float milliseconds);

    // Builds and draws one interface frame into the bound framebuffer of `width` x `height`. Leaves
    // blending, culling, depth testing and the scissor test as it found them.
    void draw(const DevOverlayStatus& status, const ParamMap& params,
              const std::map<std::string, std::string>& reloadProblems, int width, int height,
              float deltaSeconds);

private:
    void drawTransport(const DevOverlayStatus& status);
    void drawFrameTimes();
    void drawParameters(const ParamMap& params);
    void drawProblems(const std::map<std::string, std::string>& reloadProblems);

    std::array<float, kFrameHistory> frameTimes{};
    int nextFrameTime = 0;
    int frameTimeCount = 0;
    std::array<char, 128> filter{};
};
