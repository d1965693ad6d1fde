// The palace's marble, white in the mesh's vertex colours: a cool moonlight from above, a magenta
// bounce from the neon horizon below, faint veins and a cyan rim that pulses on the beat ("p_beat").
// Kept below white so the bloom only picks up the rim. Only the marble faces are drawn; the gold
// trim is program "mahal_gold" (see include/palace_parts.glsl). Tunables come from material "mahal".
#include "include/common.glsl"
#include "include/palace_parts.glsl"
#include "include/scene_surface.glsl"

#ifdef FRAGMENT
uniform float p_beat;

uniform vec3 moonColor;
uniform vec3 bounceColor;
uniform vec3 rimColor;
uniform float marbleLevel;
uniform float veinStrength;
uniform float rimStrength;

const vec3 kMoon = vec3(-0.45, 0.8, 0.4); // world space

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = clamp(dot(n, v), 0.0, 1.0); // two unit vectors can dot to a hair above 1
    float grazing = 1.0 - facing, grazing2 = grazing * grazing;
    vec3 worldNormal = normalize(mat3(viewInverseMatrix) * n);

    float moon = max(dot(worldNormal, normalize(kMoon)), 0.0);
    float sky = 0.5 + 0.5 * worldNormal.y;
    vec3 lightIn = moonColor * moon + bounceColor * (1.0 - sky) + moonColor * 0.18 * sky;
    // Veins: two crossed sine waves that wander, far cheaper than noise over this much overdraw.
    float wave = sin(dot(vWorldPos, vec3(0.9, 0.55, 0.7)) + 1.7 * sin(vWorldPos.y * 1.3 + vWorldPos.x * 0.4));
    float vein = 1.0 - smoothstep(0.0, 0.12, abs(wave));
    vec3 marble = vColor.rgb * (1.0 - veinStrength * vein) * lightIn * marbleLevel;
    marble += rimColor * (grazing2 * grazing2) * rimStrength * (0.6 + 0.8 * beatPulse(p_beat));

    fragColor = vec4(marble, 1.0);
}
#endif
