// Warp streaks: one instanced draw of the "quad" mesh as GL_LINES, one light streak per instance.
// The quad's index list read as lines gives the segments 0-2, 1-1 (empty) and 2-3; corners 0, 2
// and 3 become the tail, middle and head of one straight streak. Each streak's angle and radius
// round the z axis, speed, colour and phase come from a hash of gl_InstanceID; it flies from far
// down -z towards the eye and past it, longer and faster on every beat ("p_beat"), moving with
// "p_time". Tails fade into the show's sky, so the streaks need no blending. Tunables: material
// "starfield".
#include "include/common.glsl"
#include "include/color.glsl"
#include "include/neon_sky.glsl"

uniform float p_time;
uniform float p_beat;

uniform float innerRadius;   // closest a streak passes the z axis, model units
uniform float outerRadius;   // furthest
uniform float farZ;          // where streaks appear
uniform float nearZ;         // where they vanish (behind the eye)
uniform float speed;         // model units per second
uniform float streakLength;  // model units
uniform float beatStretch;   // relative length and speed gain on the beat
uniform float brightness;

#ifdef VERTEX
layout(location = 0) in vec4 position;
out vec3 vColor;

float streakHash(uint id, uint salt) {
    return hash3(uvec3(id, salt, 0x2545f491u));
}

vec3 streakColor(float pick) {
    if (pick < 0.45) return vec3(0.3, 0.9, 1.0);  // cyan
    if (pick < 0.75) return vec3(1.0, 0.3, 0.85); // magenta
    if (pick < 0.92) return vec3(0.85, 0.9, 1.0); // white
    return vec3(1.0, 0.75, 0.35);                 // gold
}

void main() {
    uint id = uint(gl_InstanceID);
    // Corner 0 -> 0 (tail), corners 1 and 2 -> 0.5, corner 3 -> 1 (head).
    float along = (position.x + 1.0) * 0.25 + (position.y + 1.0) * 0.25;

    float angle = streakHash(id, 1u) * 2.0 * PI;
    float radius = mix(innerRadius, outerRadius, sqrt(streakHash(id, 2u)));
    float pace = 0.6 + 0.8 * streakHash(id, 3u);
    float pulse = exp(-5.0 * fract(max(p_beat, 0.0)));
    float span = max(nearZ - farZ, 1.0);
    float travel = fract(streakHash(id, 4u) + p_time * speed * pace / span);
    float headZ = mix(farZ, nearZ, travel);
    float extent = streakLength * pace * (1.0 + beatStretch * pulse);
    vec3 local = vec3(cos(angle) * radius, sin(angle) * radius, headZ - extent * (1.0 - along));

    vec4 world = modelMatrix * vec4(local, 1.0);
    gl_Position = viewProjectionMatrix * world;

    vec3 eye = viewInverseMatrix[3].xyz;
    vec3 skyBehind = neonSky(normalize(world.xyz - eye), pulse);
    float fadeIn = smoothstep(0.0, 0.35, travel);
    vec3 light = streakColor(streakHash(id, 5u)) * brightness * (1.0 + beatStretch * pulse);
    vColor = mix(skyBehind, light, along * along * fadeIn);
}
#endif

#ifdef FRAGMENT
in vec3 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vec4(vColor, 1.0);
}
#endif
