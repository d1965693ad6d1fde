// Keyboard input over SDL's keyboard state array.
#include "platform/input.h"

#include "app/logger.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <algorithm>
#include <cstring>

// SDL's video must be running first: the key array and its length come from SDL, and the length
// sizes both per-key buffers here, once.
Input::Input() {
    if (SDL_WasInit(0) == 0) logger->error("SDL was not initialized before using Input class.");
    int count = 0;
    newState = SDL_GetKeyboardState(&count);
    keyCount = count;
    if (keyCount == 0) logger->error("Unable to fetch SDL key count");
    oldState = static_cast<uint8_t*>(malloc(size_t(keyCount)));
    pressedSincePoll.assign(size_t(keyCount), 0);
    logger->print("Input module initialized.");
}

Input::~Input() { free(oldState); }

void Input::update() {
    // SDL changes the array behind newState in place while pumping, so the copy comes first; taken
    // later, it would equal the new state.
    if (newState) memcpy(oldState, newState, size_t(keyCount));
    SDL_PumpEvents();
    int count = 0;
    newState = SDL_GetKeyboardState(&count);
    keyCount = count;
    // Cleared before the drain, so a mark lasts exactly until the next update().
    std::fill(pressedSincePoll.begin(), pressedSincePoll.end(), 0);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_KEYDOWN) continue;
        const int32_t key = event.key.keysym.scancode;
        if (key >= 0 && size_t(key) < pressedSincePoll.size()) pressedSincePoll[size_t(key)] = 1;
    }
}

bool Input::isDown(int32_t key) const {
    if (!newState) logger->error("No keyboard state");
    if (key < 0 || key >= keyCount) logger->error("Trying to check invalid key code %d", key);
    if (!oldState) logger->error("No old keyboard state");
    // A key tapped between two polls reads 0 in newState, but its mark of 1 still makes this true.
    return newState[key] == 1 || (size_t(key) < pressedSincePoll.size() && pressedSincePoll[size_t(key)]);
}
