// The one window of the program: SDL, an OpenGL 4.2 core context with its entry points loaded, the
// input object, and presentation. Every failure during construction is fatal, so a window that exists
// is usable.
#pragma once

#include "platform/input.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

struct WindowSettings {
    int32_t width = 0;
    int32_t height = 0;
    bool fullscreen = false;
    bool vsync = false;
    std::string title;
    bool resizable = false; // the developer program's window; the demo keeps its size
};

class Window {
public:
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Presents the back buffer.
    void swap();

    int32_t width() const { return settings.width; }
    int32_t height() const { return settings.height; }

    static Window* instance;

    WindowSettings settings;
    SDL_Window* sdlWindow = nullptr;
    void* glContext = nullptr;
    bool running = true;
    std::unique_ptr<Input> input;
};

// The settings of the window as created; framebuffers and uniforms size themselves by it.
extern WindowSettings currentWindowSettings;

namespace platform {

// Whether the current context gives at least OpenGL 4.2 core; false when no context is current.
bool glLoaderReady();

} // namespace platform
