// The native handle behind an SDL window (the X11 window id on X11). Kept apart because the system
// headers it needs define a type named Window.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace platform {

// Returns false when SDL cannot tell the native window.
bool queryNativeHandle(SDL_Window* window, uintptr_t& handle);

} // namespace platform
