// The launcher hook: which launcher runs, and the defaults when none does.
#include "app/launcher.h"

LauncherFunction launcherCallback = nullptr;

LaunchSettings runLauncher(const std::string& name) {
    if (launcherCallback) {
        LaunchSettings settings = launcherCallback();
        settings.title = name;
        return settings;
    }
    LaunchSettings defaults;
    defaults.width = 1280;
    defaults.height = 720;
    defaults.fullscreen = false;
    defaults.vsync = true;
    defaults.title = name;
    defaults.run = true;
    return defaults;
}
