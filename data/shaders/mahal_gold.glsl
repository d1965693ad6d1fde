// The palace's gold trim (drawn over the gold faces only, model "tajmahal_gold"): it reflects the
// show's sky with a warm highlight from the moon. The marble is program "mahal". Tunables come from
// material "mahal_gold".
#include "include/common.glsl"
#include "include/scene_surface.glsl"
#include "include/neon_sky.glsl"

#ifdef FRAGMENT
uniform vec3 moonColor;
uniform vec3 goldColor;
uniform float goldShine;

const vec3 kMoon = vec3(-0.45, 0.8, 0.4); // world space

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = clamp(dot(n, v), 0.0, 1.0); // two unit vectors can dot to a hair above 1
    mat3 toWorld = mat3(viewInverseMatrix);
    vec3 r = normalize(toWorld * reflect(-v, n));
    vec3 env = neonSky(r, 0.0) + moonColor * 0.8 * smoothstep(0.3, 0.9, r.y);
    vec3 h = normalize(normalize(mat3(viewMatrix) * kMoon) + v);
    // The highlight's power 60 by squaring: pow is a logarithm and an exponential per pixel.
    float x2 = max(dot(n, h), 0.0);
    x2 *= x2;
    float x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
    vec3 gold = fresnel(goldColor, facing) * env * goldShine +
                goldColor * (0.08 + 2.0 * (x16 * x16 * x16 * x8 * x4));
    fragColor = vec4(gold, 1.0);
}
#endif
