// The perspective every scene sets on the renderer's camera: the window's own size as the aspect.
#pragma once

#include "platform/window.h"
#include "render/canvaso.h"

inline void useWindowPerspective(float fovDegrees, float nearPlane, float farPlane) {
    Canvaso::perspective(fovDegrees, float(Window::instance->width()), float(Window::instance->height()),
                         nearPlane, farPlane);
}
