// The perspective every scene sets on the renderer's camera: the frame's picture size as the aspect.
#pragma once

#include "demo/frame.h"
#include "render/canvaso.h"

inline void useWindowPerspective(const Frame& frame, float fovDegrees, float nearPlane, float farPlane) {
    Canvaso::perspective(fovDegrees, float(frame.width), float(frame.height), nearPlane, farPlane);
}
