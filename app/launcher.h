// Launch settings and the replaceable launcher function that produces them. `runLauncher` calls the
// installed launcher, or falls back to a 1280 x 720 window with vertical sync when none is installed.
#pragma once

#include <cstdint>
#include <string>

struct LaunchSettings {
    int32_t width = 0;
    int32_t height = 0;
    bool fullscreen = false;
    bool vsync = false;
    std::string title;
    bool run = true;
};

using LauncherFunction = LaunchSettings (*)();

extern LauncherFunction launcherCallback;

// Runs the installed launcher and names the result `name` (which becomes the window title).
LaunchSettings runLauncher(const std::string& name);
