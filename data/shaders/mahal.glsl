// The palace: white marble with gold trim, both taken from the mesh's vertex colours (gold is the
// warm, saturated colour). Marble gets a cool moonlight from above, a magenta bounce from the neon
// horizon below, faint veins and a cyan rim that pulses on the beat ("p_beat"); gold reflects the
// show's sky with a warm highlight. Kept below white so the bloom only picks up the gold and the
// rim. Tunables come from material "mahal".
#include "include/common.glsl"
#include "include/scene_surface.glsl"
#include "include/neon_sky.glsl"

#ifdef FRAGMENT
uniform float p_beat;

uniform vec3 moonColor;
uniform vec3 bounceColor;
uniform vec3 rimColor;
uniform vec3 goldColor;
uniform float marbleLevel;
uniform float veinStrength;
uniform float rimStrength;
uniform float goldShine;

const vec3 kMoon = vec3(-0.45, 0.8, 0.4); // world space

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = clamp(dot(n, v), 0.0, 1.0); // two unit vectors can dot to a hair above 1
    float grazing = 1.0 - facing, grazing2 = grazing * grazing;
    mat3 toWorld = mat3(viewInverseMatrix);
    vec3 worldNormal = normalize(toWorld * n);
    float gilded = smoothstep(0.35, 0.55, vColor.r - vColor.b);

    // Each part is shaded only where it shows: trim and marble are large coherent areas.
    vec3 marble = vec3(0.0);
    if (gilded < 0.999) {
        float moon = max(dot(worldNormal, normalize(kMoon)), 0.0);
        float sky = 0.5 + 0.5 * worldNormal.y;
        vec3 lightIn = moonColor * moon + bounceColor * (1.0 - sky) + moonColor * 0.18 * sky;
        // Veins: two crossed sine waves that wander, far cheaper than noise over this much overdraw.
        float wave = sin(dot(vWorldPos, vec3(0.9, 0.55, 0.7)) + 1.7 * sin(vWorldPos.y * 1.3 + vWorldPos.x * 0.4));
        float vein = 1.0 - smoothstep(0.0, 0.12, abs(wave));
        marble = vColor.rgb * (1.0 - veinStrength * vein) * lightIn * marbleLevel;
        marble += rimColor * (grazing2 * grazing2) * rimStrength * (0.6 + 0.8 * beatPulse(p_beat));
    }
    vec3 gold = vec3(0.0);
    if (gilded > 0.001) {
        vec3 r = normalize(toWorld * reflect(-v, n));
        vec3 env = neonSky(r, 0.0) + moonColor * 0.8 * smoothstep(0.3, 0.9, r.y);
        vec3 h = normalize(normalize(mat3(viewMatrix) * kMoon) + v);
        gold = fresnel(goldColor, facing) * env * goldShine +
               goldColor * (0.08 + 2.0 * pow(max(dot(n, h), 0.0), 60.0));
    }

    fragColor = vec4(mix(marble, gold, gilded), 1.0);
}
#endif
