// The tower's walls: the "building" model's vertex colours carry the look. Dark wall, ledge and reveal
// colours get a cool sky light from above, a magenta bounce from below and a rim; bright colours (the
// lit windows and the neon strips) glow above 1 for the bloom, a few windows flicker now and then
// ("p_time") and the glow pulses on the beat ("p_beat"). Tunables come from material "walls".
#include "include/common.glsl"
#include "include/scene_surface.glsl"
#include "include/noise.glsl"

#ifdef FRAGMENT
uniform float p_time;
uniform float p_beat;

uniform vec3 skyLight;
uniform vec3 bounceLight;
uniform vec3 rimLight;
uniform float glowGain;
uniform float flickerAmount;
uniform float beatGlow;

void main() {
    vec3 base = vColor.rgb;
    float lit = smoothstep(0.45, 0.8, max(base.r, max(base.g, base.b)));
    vec3 n = viewNormal();
    // Two unit vectors can dot to a hair above 1: clamped, so the rim term never takes a negative base.
    float facing = clamp(dot(n, toEye()), 0.0, 1.0);
    float rim = 1.0 - facing;

    vec3 wall = base * mix(bounceLight, skyLight, 0.5 + 0.5 * n.y) + rimLight * (rim * rim * rim);

    // One hash per window (half a unit on each axis); about one window in twelve flickers, changing
    // six times a second.
    float window = hash12(floor(vWorldPos.xz * 2.0) + floor(vWorldPos.y * 2.0) * vec2(13.1, 7.7));
    float flicker = 1.0 - flickerAmount * step(0.92, hash12(vec2(window * 97.0, floor(p_time * 6.0))));
    vec3 glow = base * glowGain * flicker * (1.0 + beatGlow * beatPulse(p_beat));

    fragColor = vec4(mix(wall, glow, lit), 1.0);
}
#endif
