// Polished warm gold for the logo: gold reflectance (Schlick fresnel) of a made-up studio (a warm
// floor and horizon strip, a soft box overhead, a cyan light on the left and a magenta one on the
// right, the show's sky), a sharp warm highlight that the bloom catches, and a bright sheen that sweeps across
// the surface once a bar ("p_beat"). Tunables come from material "gold".
#include "include/common.glsl"
#include "include/scene_surface.glsl"
#include "include/neon_sky.glsl"

#ifdef FRAGMENT
uniform float p_beat;

uniform vec3 goldColor;        // reflectance head-on
uniform vec3 softBoxColor;
uniform vec3 floorColor;
uniform vec3 stripColor;
uniform vec3 leftLightColor;
uniform vec3 rightLightColor;
uniform float skyAmount;       // how much of the sky the metal shows
uniform float shininess;
uniform float highlightStrength;
uniform float sheenStrength;

const vec3 kLeftLight = vec3(-0.85, 0.25, 0.45);
const vec3 kRightLight = vec3(0.85, 0.1, 0.5);
const vec3 kKeyLight = vec3(-0.35, 0.8, 0.5); // view space

// What the metal reflects: the show's sky (mostly its brightness), a warm floor, a long warm strip
// just below the horizon that draws a highlight band across flat faces seen from above, a soft box
// overhead and the two neon side lights.
vec3 studio(vec3 r) {
    vec3 sky = neonSky(r, 0.0);
    vec3 c = mix(vec3(dot(sky, vec3(0.3333))), sky, 0.4) * skyAmount;
    c += floorColor * smoothstep(0.05, -0.5, r.y);
    float strip = (r.y + 0.16) / 0.06;
    c += stripColor * exp(-strip * strip);
    c += softBoxColor * smoothstep(0.25, 0.85, r.y);
    // Powers 6 as products: no logarithm per pixel.
    float left = max(dot(r, normalize(kLeftLight)), 0.0), right = max(dot(r, normalize(kRightLight)), 0.0);
    left *= left;
    right *= right;
    c += leftLightColor * (left * left * left);
    c += rightLightColor * (right * right * right);
    return c;
}

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = max(dot(n, v), 0.0);
    mat3 toWorld = mat3(viewInverseMatrix);
    vec3 r = normalize(toWorld * reflect(-v, n));

    vec3 c = fresnel(goldColor, facing) * studio(r) + goldColor * 0.03;
    float nh = max(dot(n, normalize(normalize(kKeyLight) + v)), 0.0);
    c += mix(goldColor, vec3(1.0), 0.5) * pow(nh, shininess) * highlightStrength;

    // Once a bar a diagonal band of light runs across the surface, left to right.
    float sweep = fract(max(p_beat, 0.0) * 0.25) * 4.0 - 2.0;
    float across = dot(vWorldPos, vec3(0.22, 0.12, 0.0)) - sweep;
    c += goldColor * sheenStrength * exp(-across * across * 30.0);

    fragColor = vec4(c, 1.0);
}
#endif
