// The full-screen sky behind the scenes: the show's neon sky (blue-black above, a magenta and cyan
// horizon, a striped sun), fine stars fixed to the sky, and a neon grid on the ground that slides by
// as the camera moves. Each pixel's view ray comes from the "scenecam" camera (position and
// direction) and the projection's field of view, so the sky turns and tilts with the camera. Its
// look lives here rather than in material "sky", because scene "mahal" draws it with no material.
#include "include/common.glsl"
#include "include/fullscreen.glsl"
#include "include/noise.glsl"
#include "include/neon_sky.glsl"

uniform float p_time;
uniform float p_beat;

#ifdef FRAGMENT
const float kGridSpacing = 2.0;   // model units between grid lines
const float kGridFade = 0.035;    // per model unit of distance
const float kGridScroll = 1.5;    // model units per second towards the eye
const vec3 kGridColor = vec3(0.8, 0.12, 0.75);
const float kStarCells = 140.0;   // star cells per radian

// 1 on the beat, fading before the next.
float beatPulse(float beat) {
    return exp(-5.0 * fract(max(beat, 0.0)));
}

// The view ray through this pixel, in world space.
vec3 viewRay() {
    vec3 forward = normalize(scenecam.dir);
    vec3 side = cross(forward, vec3(0.0, 1.0, 0.0));
    vec3 right = length(side) > 1e-4 ? normalize(side) : vec3(1.0, 0.0, 0.0);
    vec3 up = cross(right, forward);
    float tanHalfY = 1.0 / projectionMatrix[1][1];
    float tanHalfX = 1.0 / projectionMatrix[0][0];
    vec2 ndc = uv * 2.0 - 1.0;
    return normalize(forward + right * ndc.x * tanHalfX + up * ndc.y * tanHalfY);
}

float stars(vec3 dir) {
    if (dir.y < 0.02) return 0.0;
    vec2 angles = vec2(atan(dir.z, dir.x), asin(clamp(dir.y, -1.0, 1.0))) * kStarCells;
    vec2 cell = floor(angles);
    float seed = hash12(cell);
    if (seed < 0.975) return 0.0;
    vec2 centre = cell + 0.5 + 0.6 * (vec2(hash12(cell + 17.0), hash12(cell + 31.0)) - 0.5);
    float core = exp(-dot(angles - centre, angles - centre) * 9.0);
    float twinkle = 0.6 + 0.4 * sin(p_time * (1.5 + 3.0 * seed) + seed * 80.0);
    return core * twinkle * (seed - 0.975) * 60.0 * smoothstep(0.02, 0.25, dir.y);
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
    return kGridColor * grid * below * exp(-distance * kGridFade) * (1.2 + 0.6 * beatPulse(p_beat));
}

void main() {
    vec3 dir = viewRay();
    float pulse = beatPulse(p_beat);
    vec3 c = neonSky(dir, pulse) + vec3(0.75, 0.85, 1.0) * stars(dir) + groundGrid(dir);
    fragColor = vec4(c, 1.0);
}
#endif
