// The developer program's keys: window events become transport commands, or input for the overlay
// while it is shown. The only place the developer program reads SDL events.
#pragma once

#include <functional>

union SDL_Event;
class DevOverlay;

struct DevCommand {
    enum Kind {
        None,
        Quit,
        TogglePause,
        StepBeats, // `count` steps of `beatsPerStep` beats
        GoToStart,
        GoToScene, // `count` is the scene index
        ToggleLoop,
        ToggleOverlay,
        Resized, // `count` x `height` pixels
    };
    Kind kind = None;
    int count = 0;
    int beatsPerStep = 1;
    int height = 0;
};

// What one event asks for. Events the overlay wants (typing into its filter, the mouse over it) go to
// `overlay` as well.
DevCommand readDevEvent(const SDL_Event& event, DevOverlay& overlay);
