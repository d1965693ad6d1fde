// The fatal-error message box over SDL, which can show it before SDL is initialised.
#include "platform/message_box.h"

#include <SDL2/SDL.h>

uintptr_t messageBoxOwner = 0;

namespace platform {

SDL_Window* messageBoxParent = nullptr;

static bool boxReplaced = false;
static void (*replacementBox)(const char*) = nullptr;

void showFatalBox(const char* text) {
    if (boxReplaced) {
        if (replacementBox) replacementBox(text);
        return;
    }
    SDL_Window* parent = messageBoxOwner ? messageBoxParent : nullptr;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Error occured", text, parent);
}

void setFatalBoxForTests(void (*box)(const char* text)) {
    boxReplaced = true;
    replacementBox = box;
}

} // namespace platform
