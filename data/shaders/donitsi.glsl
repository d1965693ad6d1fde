// The glossy donut: a deep lacquered body, a sharp highlight in "specularColor" (rgb the colour, a its
// strength; scenes set it per donut) with a softer sheen around it, and a fresnel rim in the same
// colour. Tunables come from material "donitsi"; the renderer's "p_beat" adds a small pulse.
#include "include/common.glsl"
#include "include/scene_surface.glsl"

#ifdef FRAGMENT
uniform float p_beat;

uniform vec4 specularColor;
uniform vec3 bodyColor;
uniform vec3 fillColor;
uniform float shininess;
uniform float sheen;
uniform float rimStrength;
uniform float beatGlow;

const vec3 kKeyLight = vec3(-0.4, 0.75, 0.55);
const vec3 kFillLight = vec3(0.7, -0.45, 0.3);

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = max(dot(n, v), 0.0);
    vec3 key = normalize(kKeyLight);

    vec3 body = bodyColor * (0.25 + 0.75 * max(dot(n, key), 0.0)) +
                fillColor * max(dot(n, normalize(kFillLight)), 0.0);

    float nh = max(dot(n, normalize(key + v)), 0.0);
    float gloss = pow(nh, shininess) * 2.5 + pow(nh, shininess * 0.08) * sheen;
    vec3 specular = specularColor.rgb * specularColor.a * gloss;
    vec3 rim = specularColor.rgb * fresnel(vec3(0.04), facing) * rimStrength;

    vec3 c = body + specular + rim;
    c *= 1.0 + beatGlow * beatPulse(p_beat);
    fragColor = vec4(c, 1.0);
}
#endif
