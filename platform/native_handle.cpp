// Native window handle over SDL_syswm.
#include "platform/native_handle.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace platform {

bool queryNativeHandle(SDL_Window* window, uintptr_t& handle) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version to know the struct's layout, and fails if it is not
    // filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        handle = uintptr_t(info.info.x11.window);
        return true;
    }
#endif
    handle = uintptr_t(window);
    return true;
}

} // namespace platform
