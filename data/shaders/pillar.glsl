// Marble pillars: pale stone with dark veins that wander up the shaft (value noise over the mesh's
// u-around, v-up coordinates), dimly lit from above so the body stays dark, and a strong rim light,
// cyan on the left edges and magenta on the right, that the bloom turns into a neon outline. A soft
// flash on every beat ("p_beat"). Tunables come from material "pillar".
#include "include/common.glsl"
#define SURFACE_MORE_OUTPUTS
#include "include/scene_surface.glsl"
#include "include/noise.glsl"

uniform float p_beat;
uniform float beatFlash;

#ifdef VERTEX
flat out float vRimGain; // the rim's brightness at this beat, the same over the whole draw

void surfaceMoreOutputs() {
    vRimGain = 1.0 + beatFlash * beatPulse(p_beat);
}
#endif

#ifdef FRAGMENT
flat in float vRimGain;

uniform vec3 stoneColor;
uniform vec3 veinColor;
uniform vec3 leftRimColor;
uniform vec3 rightRimColor;
uniform float veinScale;
uniform float lightLevel;
uniform float rimStrength;

const vec3 kTopLight = vec3(0.2, 0.9, 0.35); // view space

// Two octaves of value noise, in [0, 1).
float marbleNoise(vec2 p) {
    return 0.65 * valueNoise(p) + 0.35 * valueNoise(p * 2.03 + vec2(7.1, 3.7));
}

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = clamp(dot(n, v), 0.0, 1.0); // two unit vectors can dot to a hair above 1
    float grazing = 1.0 - facing;

    vec2 st = vUv * vec2(6.0, 3.0) * veinScale;
    float warp = marbleNoise(st * 1.7);
    float vein = 1.0 - smoothstep(0.0, 0.08, abs(sin((st.y + 2.5 * warp + 0.6 * st.x) * 3.0)));
    vec3 albedo = mix(stoneColor * (0.85 + 0.3 * valueNoise(st * 4.0)), veinColor, vein * 0.8);

    float light = lightLevel * (0.25 + 0.75 * max(dot(n, normalize(kTopLight)), 0.0));
    float nh = max(dot(n, normalize(normalize(kTopLight) + v)), 0.0);
    // The highlight's power 40 by squaring (32 + 8): no logarithm per pixel.
    float nh2 = nh * nh, nh4 = nh2 * nh2, nh8 = nh4 * nh4, nh16 = nh8 * nh8;
    vec3 c = albedo * light + vec3(0.35) * (nh16 * nh16 * nh8) * lightLevel;

    float rim = grazing * grazing * grazing * rimStrength * vRimGain;
    c += mix(leftRimColor, rightRimColor, smoothstep(-0.3, 0.3, n.x)) * rim;
    fragColor = vec4(c, 1.0);
}
#endif
