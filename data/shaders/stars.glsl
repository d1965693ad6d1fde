// The star field: one quad per star, either instance k of the "quad" mesh or copy k of a mesh of
// quads side by side (corners at vertices 4k to 4k + 3) drawn once. Each star's place on a thick
// shell round the origin, its colour, size and twinkle phase come from a hash of its number k, so
// nothing is stored per star. Stars keep a size in pixels whatever their distance,
// twinkle with "p_time" and swell a little on every beat ("p_beat"). Tunables: material "stars".
#include "include/common.glsl"
#include "include/color.glsl"

uniform float p_time;
uniform float p_beat;

uniform float shellRadius;     // inner radius of the shell, model units
uniform float shellDepth;      // thickness of the shell, model units
uniform float starPixels;      // half-size of an average star, pixels at 720 rows
uniform float twinkleSpeed;    // radians per second
uniform float beatSwell;       // relative size gain on the beat
uniform float brightness;

#ifdef VERTEX
layout(location = 0) in vec4 position;

out vec2 vCorner;
out vec3 vColor;

float starHash(uint id, uint salt) {
    return hash3(uvec3(id, salt, 0x5f3759dfu));
}

vec3 starColor(float pick) {
    if (pick < 0.62) return vec3(0.78, 0.86, 1.0); // blue-white, most of them
    if (pick < 0.78) return vec3(0.35, 0.95, 1.0); // cyan
    if (pick < 0.90) return vec3(1.0, 0.35, 0.85); // magenta
    return vec3(1.0, 0.78, 0.42);                  // gold
}

void main() {
    // Instance k (corners 0 to 3) or copy k (corners 4k to 4k + 3) of a draw of one instance.
    uint id = uint(gl_InstanceID) + (uint(gl_VertexID) >> 2u);
    float z = starHash(id, 1u) * 2.0 - 1.0;
    float angle = starHash(id, 2u) * 2.0 * PI;
    float ring = sqrt(1.0 - z * z);
    vec3 direction = vec3(ring * cos(angle), z, ring * sin(angle));
    float distance = shellRadius + shellDepth * starHash(id, 3u);

    vec4 clip = modelViewProjectionMatrix * vec4(direction * distance, 1.0);
    vCorner = position.xy;
    if (clip.w <= 0.0) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0); // behind the eye: outside the view
        vColor = vec3(0.0);
        return;
    }

    // Few big stars, many small ones.
    float sizeSeed = starHash(id, 4u);
    float size = starPixels * (0.45 + 2.2 * sizeSeed * sizeSeed * sizeSeed);
    size *= 1.0 + beatSwell * exp(-5.0 * fract(max(p_beat, 0.0)));
    // Sizes scale with the picture height: a star covers the same part of the frame at any resolution.
    float aspect = max(screen.size.y, 1.0) / max(screen.size.x, 1.0);
    vec2 offset = position.xy * size * (2.0 / 720.0) * vec2(aspect, 1.0);
    clip.xy += offset * clip.w;
    gl_Position = clip;

    float twinklePhase = 40.0 * starHash(id, 6u);
    float twinkle = 0.55 + 0.45 * sin(p_time * twinkleSpeed * (0.6 + starHash(id, 5u)) + twinklePhase);
    vColor = starColor(starHash(id, 7u)) * twinkle * brightness * (0.5 + sizeSeed);
}
#endif

#ifdef FRAGMENT
in vec2 vCorner;
in vec3 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    float r2 = dot(vCorner, vCorner);
    // exp(-9 r2) is the cube of exp(-3 r2): one exponential per pixel instead of two.
    float halo = exp(-r2 * 3.0);
    float core = halo * halo * halo + 0.25 * halo;
    fragColor = vec4(vColor * core, 1.0);
}
#endif
