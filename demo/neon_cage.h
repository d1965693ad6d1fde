// The glowing box of scene "mahal" drawn only where its lines can show.
#pragma once

#include <glm/glm.hpp>

// Draws the unit cube, placed by `cubeToWorld` (already on top of the caller's stack), with material
// "glow", as strips of its faces around the grid lines every `spacing` world units:
// the program discards everything farther than a line's width in pixels, so only the strips are
// shaded. `pixelAngle` is one pixel's angle at the view's centre. A face the lines cross obliquely,
// or seen nearly edge-on, is drawn whole.
void drawNeonCage(const glm::mat4& cubeToWorld, const glm::vec3& eye, float pixelAngle, float spacing);
