// Key bindings of the developer program. Key-down events, not the polled key state, so a short tap
// between two slow frames still counts; held arrow and page keys repeat, the others act once.
#include "app/dev_keys.h"

#include "tool/dev_clock.h"
#include "tool/dev_overlay.h"

#include <SDL2/SDL.h>

static constexpr int kBarsPerLongStep = 8;

static void feedOverlay(const SDL_Event& event, DevOverlay& overlay) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const Uint16 mods = event.key.keysym.mod;
        overlay.keyEvent(event.key.keysym.scancode, event.type == SDL_KEYDOWN, mods & KMOD_SHIFT,
                         mods & KMOD_CTRL, mods & KMOD_ALT);
        break;
    }
    case SDL_TEXTINPUT:
        overlay.textEvent(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        overlay.mouseMoveEvent(float(event.motion.x), float(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL counts buttons from 1 (left, middle, right); the library from 0 (left, right, middle).
        if (event.button.button == SDL_BUTTON_LEFT)
            overlay.mouseButtonEvent(0, event.type == SDL_MOUSEBUTTONDOWN);
        if (event.button.button == SDL_BUTTON_RIGHT)
            overlay.mouseButtonEvent(1, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        overlay.mouseWheelEvent(float(event.wheel.y));
        break;
    default:
        break;
    }
}

static DevCommand command(DevCommand::Kind kind, int count = 0, int beatsPerStep = 1) {
    DevCommand c;
    c.kind = kind;
    c.count = count;
    c.beatsPerStep = beatsPerStep;
    return c;
}

static DevCommand readKey(const SDL_KeyboardEvent& key) {
    const bool shift = key.keysym.mod & KMOD_SHIFT;
    const int barBeats = DevClock::kBeatsPerBar * (shift ? kBarsPerLongStep : 1);
    const SDL_Scancode code = key.keysym.scancode;
    switch (code) {
    case SDL_SCANCODE_LEFT:
        return command(DevCommand::StepBeats, -1);
    case SDL_SCANCODE_RIGHT:
        return command(DevCommand::StepBeats, 1);
    case SDL_SCANCODE_PAGEUP:
        return command(DevCommand::StepBeats, -1, barBeats);
    case SDL_SCANCODE_PAGEDOWN:
        return command(DevCommand::StepBeats, 1, barBeats);
    default:
        break;
    }
    if (key.repeat) return DevCommand();
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return command(DevCommand::GoToScene, code - SDL_SCANCODE_1);
    switch (code) {
    case SDL_SCANCODE_ESCAPE:
        return command(DevCommand::Quit);
    case SDL_SCANCODE_SPACE:
        return command(DevCommand::TogglePause);
    case SDL_SCANCODE_HOME:
        return command(DevCommand::GoToStart);
    case SDL_SCANCODE_L:
        return command(DevCommand::ToggleLoop);
    case SDL_SCANCODE_F1:
        return command(DevCommand::ToggleOverlay);
    default:
        return DevCommand();
    }
}

DevCommand readDevEvent(const SDL_Event& event, DevOverlay& overlay) {
    if (overlay.visible) feedOverlay(event, overlay);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        DevCommand resized = command(DevCommand::Resized, event.window.data1);
        resized.height = event.window.data2;
        return resized;
    }
    // Unlike the demo, the developer program closes like any other window.
    if (event.type == SDL_QUIT) return command(DevCommand::Quit);
    if (event.type != SDL_KEYDOWN) return DevCommand();
    // While the filter field has the keyboard, keys are typing; F1 still hides the overlay.
    if (overlay.wantsKeyboard() && event.key.keysym.scancode != SDL_SCANCODE_F1) return DevCommand();
    return readKey(event.key);
}
