// The fatal-error message box and its owner window. The box is the only place a fatal error waits for
// the viewer; tests that run fatal paths replace it with `platform::setFatalBoxForTests` so nothing waits.
#pragma once

#include <cstdint>

struct SDL_Window;

// Native handle of the window that owns the box (the X11 window id on Linux); 0 until a window exists.
extern uintptr_t messageBoxOwner;

namespace platform {

// The SDL window behind `messageBoxOwner`, which SDL needs to parent the box.
extern SDL_Window* messageBoxParent;

// Shows a modal box captioned "Error occured" with one OK button; returns when it is dismissed or
// when no box can be shown.
void showFatalBox(const char* text);

// Replaces the box with `box` (nullptr: show nothing) for processes that must never wait.
void setFatalBoxForTests(void (*box)(const char* text));

} // namespace platform
