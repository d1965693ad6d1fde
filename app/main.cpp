// Entry point: starts every subsystem in a fixed order, runs the frame loop on the song clock and shuts
// down in a fixed order. Fatal errors end the process inside the logger, without any shut-down.
#define SDL_MAIN_HANDLED
#include "app/launcher.h"
#include "app/logger.h"
#include "platform/clock.h"
#include "platform/fsys.h"
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <epoxy/gl.h>

static constexpr const char* kLauncherName = "MOKVART";
static constexpr int32_t kQuitKey = SDL_SCANCODE_ESCAPE;

static int runDemo() {
    installLogger(new LogSink());
    logger->print("Logger object created.");
    logger->print("Launcher set, starting.");
    fsys::fileSource = 0;
    fsys::dataRoot = "data/";
    clockFrequency = readPerformanceFrequency();
    clockStart = readPerformanceCounter();

    LaunchSettings launch = runLauncher(kLauncherName);
    WindowSettings windowSettings{launch.width, launch.height, launch.fullscreen, launch.vsync, launch.title};
    if (!launch.run) return 0;

    Window* window = new Window(windowSettings);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window->swap();

    window->input->update();

    while (window->running) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        window->swap();
        if (window->input->isDown(kQuitKey)) window->running = false;
        window->input->update();
    }

    logger->debug("demo cleanup");
    delete window;
    logger->debug("cleanup done");
    return 0;
}

int main(int, char**) {
    SDL_SetMainReady();
    exit(runDemo());
}
