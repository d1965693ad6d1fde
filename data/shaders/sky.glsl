// The full-screen sky behind the scenes: the show's neon sky (blue-black above, a magenta and cyan
// horizon, a striped sun), fine stars fixed to the sky, and a neon grid on the ground that slides by
// as the camera moves. Each pixel's view ray comes from the "scenecam" camera (position and
// direction) and the projection's field of view, so the sky turns and tilts with the camera. Its
// look lives here rather than in material "sky", because scene "mahal" draws it with no material.
//
// The view ray is linear across the screen, so it is found at the quad's corners and interpolated;
// each pixel only normalises it and shades. The stars are 0 below 0.02 of height and the grid above
// -0.002, so the part of the screen clear above the horizon can be drawn by "sky_upper" (no grid) and
// the rest by "sky_lower" (no stars), with the same pixels: a software renderer pays for both terms
// at every pixel otherwise.
// With SKY_UNDER_PICTURE ("sky_laid", "sky_upper_laid", "sky_lower_laid") the pass also lays a
// picture of the target's size over the sky, pixel on texel, where it has alpha above 0, replacing
// the sky there: one pass for a sky behind an opaque picture instead of a sky kept off the picture's
// pixels by depth and a copy of the picture over them.
#include "include/common.glsl"
#include "include/noise.glsl"
#include "include/neon_sky.glsl"

uniform float p_time;
uniform float p_beat;

const float kStarCells = 140.0; // star cells per radian

// 1 on the beat, fading before the next.
float beatPulse(float beat) {
    return exp(-5.0 * fract(max(beat, 0.0)));
}

#ifdef VERTEX
layout(location = 0) in vec4 position;
out vec3 vRay; // world-space view ray, not normalised
flat out float vPulse;

void main() {
    vec2 ndc = position.xy;
    vec3 forward = normalize(scenecam.dir);
    vec3 side = cross(forward, vec3(0.0, 1.0, 0.0));
    vec3 right = length(side) > 1e-4 ? normalize(side) : vec3(1.0, 0.0, 0.0);
    vec3 up = cross(right, forward);
    float tanHalfY = 1.0 / projectionMatrix[1][1];
    float tanHalfX = 1.0 / projectionMatrix[0][0];
    vRay = forward + right * ndc.x * tanHalfX + up * ndc.y * tanHalfY;
    vPulse = beatPulse(p_beat);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 vRay;
flat in float vPulse;
layout(location = 0) out vec4 fragColor;

const float kGridSpacing = 2.0;   // model units between grid lines
const float kGridFade = 0.035;    // per model unit of distance
const float kGridScroll = 1.5;    // model units per second towards the eye
const vec3 kGridColor = vec3(0.8, 0.12, 0.75);

// One star in about forty cells, only above the horizon. No branches: both sides would be paid.
float stars(vec3 dir) {
    vec2 angles = vec2(atan(dir.z, dir.x), asin(clamp(dir.y, -1.0, 1.0))) * kStarCells;
    vec2 cell = floor(angles);
    float seed = hash12(cell);
    vec2 centre = cell + 0.5 + 0.6 * (vec2(hash12(cell + 17.0), hash12(cell + 31.0)) - 0.5);
    float core = exp(-dot(angles - centre, angles - centre) * 9.0);
    float twinkle = 0.6 + 0.4 * sin(p_time * (1.5 + 3.0 * seed) + seed * 80.0);
    return core * twinkle * max(seed - 0.975, 0.0) * 60.0 * smoothstep(0.02, 0.25, dir.y);
}

// The ground is a plane at height 0, or just below the eye when the eye sits lower than that. No
// early return: the derivatives must be taken by every pixel alike.
vec3 groundGrid(vec3 dir) {
    float below = step(dir.y, -0.002);
    float groundY = min(0.0, scenecam.pos.y - 1.5);
    float distance = (scenecam.pos.y - groundY) / max(-dir.y, 0.002);
    vec2 ground = scenecam.pos.xz + dir.xz * distance;
    ground.y += p_time * kGridScroll;
    vec2 cells = ground / kGridSpacing;
    vec2 width = max(fwidth(cells), vec2(1e-4));
    vec2 line = abs(fract(cells - 0.5) - 0.5) / width;
    float grid = 1.0 - clamp(min(line.x, line.y), 0.0, 1.0);
    // Far lines crowd into a haze instead of shimmering.
    grid = mix(grid, 0.25, clamp(max(width.x, width.y) - 0.3, 0.0, 1.0));
    return kGridColor * grid * below * exp(-distance * kGridFade) * (1.2 + 0.6 * vPulse);
}

#ifdef SKY_UNDER_PICTURE
uniform sampler2D picture;
#endif

void main() {
#ifdef SKY_UNDER_PICTURE
    vec4 laid = texelFetch(picture, ivec2(gl_FragCoord.xy), 0);
#ifdef SKY_WITHOUT_GROUND
    // Without the grid's derivatives, the picture's pixels can leave the sky out altogether.
    if (laid.a > 0.0) {
        fragColor = laid;
        return;
    }
#endif
#endif
    vec3 dir = normalize(vRay);
    vec3 c = neonSky(dir, vPulse);
#ifndef SKY_WITHOUT_STARS
    c += vec3(0.75, 0.85, 1.0) * stars(dir);
#endif
#ifndef SKY_WITHOUT_GROUND
    c += groundGrid(dir);
#endif
    fragColor = vec4(c, 1.0);
#ifdef SKY_UNDER_PICTURE
    if (laid.a > 0.0) fragColor = laid;
#endif
}
#endif
