// Warm gold metal for large backdrops: gold reflectance (Schlick fresnel) of a made-up surround (dark
// blue below, warm haze above, two soft light streaks), engraved panel lines around the ring, brushing
// bands around the tube and a sheen along the lines on the beat ("p_beat"). Kept dim so what is
// drawn over it reads. Tunables come from material "gold2".
#include "include/common.glsl"
#define SURFACE_MORE_OUTPUTS
#include "include/scene_surface.glsl"

uniform float p_beat;
uniform float beatGlow;

#ifdef VERTEX
flat out float vSheenGain; // the panel lines' sheen at this beat, the same over the whole draw

void surfaceMoreOutputs() {
    vSheenGain = beatGlow * beatPulse(p_beat);
}
#endif

#ifdef FRAGMENT
flat in float vSheenGain;

uniform vec3 goldColor;   // reflectance head-on
uniform vec3 skyTop;
uniform vec3 skyBottom;
uniform vec3 streakColor;
uniform float panelCount; // engraved lines around the ring
uniform float brushCount; // brushing bands around the tube
uniform float brightness;

// sin(2 pi t) to within 0.0011: a parabola over each half turn, sharpened once. The library sine's
// range reduction and long polynomial cost a software renderer far more for every pixel.
float sinOfTurns(float t) {
    float x = t - floor(t + 0.5); // the same angle, -0.5 .. 0.5 turns
    float y = 8.0 * x * (1.0 - 2.0 * abs(x));
    return y + 0.225 * (y * abs(y) - y);
}

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = max(dot(n, v), 0.0);
    vec3 r = reflect(-v, n);

    vec3 surround = mix(skyBottom, skyTop, smoothstep(-0.6, 0.8, r.y));
    // The two streaks' falloffs as powers 24 and 60 by squaring: no logarithm per pixel.
    float a = max(dot(r, normalize(vec3(-0.5, 0.6, 0.6))), 0.0);
    float b = max(dot(r, normalize(vec3(0.7, 0.2, 0.7))), 0.0);
    float a3 = a * a * a, a6 = a3 * a3, a12 = a6 * a6;
    float b3 = b * b * b, b6 = b3 * b3, b12 = b6 * b6, b24 = b12 * b12;
    surround += streakColor * (a12 * a12 + 0.6 * b24 * b24 * b12);
    // Fine brushing across the tube breaks the reflection into bands, as on turned metal.
    float brushing = 0.7 + 0.3 * sinOfTurns(vUv.y * brushCount);
    vec3 c = fresnel(goldColor, facing) * surround * brushing + goldColor * 0.03;

    float line = smoothstep(0.46, 0.5, abs(fract(vUv.x * panelCount) - 0.5));
    float sheen = vSheenGain * line;
    c = c * (1.0 - 0.6 * line) + goldColor * sheen;

    fragColor = vec4(c * brightness, 1.0);
}
#endif
