// Light ribbons for additive drawing: a bright core line along the "ribbon" model's length (u) with a
// soft fringe across it (v), pulses of light flowing along it with "p_time", a colour drift between
// two tints, faded ends, a beat swell and, where a material asks for it, glitter. Materials "ribbon"
// and "ribbon_end" tune it. Drawn two-sided.
#include "include/common.glsl"
#define SURFACE_MORE_OUTPUTS
#include "include/scene_surface.glsl"
#include "include/noise.glsl"

uniform float p_beat;
uniform float beatGlow;

#ifdef VERTEX
flat out float vBeatGain; // brightness at this beat, the same over the whole draw

void surfaceMoreOutputs() {
    vBeatGain = 1.0 + beatGlow * beatPulse(p_beat);
}
#endif

#ifdef FRAGMENT
flat in float vBeatGain;

uniform float p_time;

uniform vec3 colorA;
uniform vec3 colorB;
uniform float intensity;
uniform float flowSpeed;   // pulses passing a point per second
uniform float pulseCount;  // pulses along the whole length
uniform float coreSharpness;
uniform float glitter;

void main() {
    // Interpolation can carry v a hair past 0..1 at the edges; pow() of a negative base is NaN, which
    // additive blending would spread into the float scene target, so the bases are kept at 0 or above.
    float across = max(1.0 - abs(vUv.y * 2.0 - 1.0), 0.0);
    float fringe = smoothstep(0.0, 0.4, across);
    float core = pow(across, coreSharpness);

    float phase = vUv.x * pulseCount - p_time * flowSpeed;
    float wave = max(0.5 + 0.5 * sin(phase * 2.0 * PI), 0.0);
    float wave2 = wave * wave, wave4 = wave2 * wave2;
    float pulse = wave4 * wave4 * wave2; // wave^10
    float ends = smoothstep(0.0, 0.06, vUv.x) * smoothstep(1.0, 0.94, vUv.x);

    vec3 tint = mix(colorA, colorB, 0.5 + 0.5 * sin(vUv.x * 4.0 * PI + p_time * 0.4));
    // Glitter: one cell in seventy lights up, new cells eight times a second.
    vec2 glitterCell = floor(vec2(vUv.x * 1500.0, vUv.y * 12.0));
    float sparkle = glitter * step(0.985, hash12(glitterCell + floor(p_time * 8.0)));

    float light = (0.1 * fringe + 0.55 * core + 1.8 * pulse * fringe) * vBeatGain;
    fragColor = vec4(tint * (light + sparkle * fringe) * intensity * ends, 1.0);
}
#endif
