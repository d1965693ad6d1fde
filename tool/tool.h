// The developer tool: the hook for an immediate-mode interface (Dear ImGui) over the running demo.
// It configures the library, makes the draw callback's OpenGL objects and the font texture, and
// releases its buffers at shut-down. It never begins or renders an interface frame, so no input
// reaches the library and its settings file is never read or written.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Window;
class DemoPlayer;

class Tool {
public:
    // Creates the library context, the draw objects and the configuration; publishes `instance`.
    Tool(Window* window, DemoPlayer* player);
    // Deletes the vertex buffer and vertex array, then the library context (without saving).
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // The live tool, or null when none exists.
    static Tool* instance;

    Window* window = nullptr;
    DemoPlayer* player = nullptr; // kept for the interface; nothing reads it yet
    uint8_t enabled = 1;
    uint8_t bufferView = 0;
    std::array<std::string, 3> texts; // text fields of the future interface; empty

private:
    void configureLibrary();
};

// The library's settings file name; configured, never read or written.
inline constexpr const char* kToolSettingsFile = "imgui_config.ini";
