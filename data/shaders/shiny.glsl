// The tree's diamonds: a dark glassy body whose flat facets catch two coloured lights fixed to the
// camera (cyan from the upper left, magenta from the lower right), a fresnel rim that blends the two,
// and a few facets that flash white on each beat. Highlights go well above 1 so the bloom picks them
// up; the body stays dark. Tunables come from material "shiny".
#include "include/common.glsl"
#include "include/scene_surface.glsl"
#include "include/noise.glsl"

#ifdef FRAGMENT
uniform float p_beat;

uniform vec3 bodyColor;
uniform vec3 lightColorA;
uniform vec3 lightColorB;
uniform float shininess;
uniform float specularStrength;
uniform float rimStrength;
uniform float sparkleStrength;

const vec3 kLightA = vec3(-0.55, 0.65, 0.52);
const vec3 kLightB = vec3(0.62, -0.35, 0.70);

float highlight(vec3 n, vec3 v, vec3 light) {
    vec3 h = normalize(normalize(light) + v);
    return pow(max(dot(n, h), 0.0), shininess);
}

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = max(dot(n, v), 0.0);

    float diffuseA = max(dot(n, normalize(kLightA)), 0.0);
    float diffuseB = max(dot(n, normalize(kLightB)), 0.0);
    vec3 body = bodyColor * (0.35 + 0.65 * facing) +
                0.2 * (lightColorA * diffuseA * diffuseA + lightColorB * diffuseB * diffuseB);

    vec3 specular = (lightColorA * highlight(n, v, kLightA) + lightColorB * highlight(n, v, kLightB)) *
                    specularStrength;
    vec3 rimTint = mix(lightColorB, lightColorA, 0.5 + 0.5 * n.y);
    vec3 rim = rimTint * fresnel(vec3(0.04), facing) * rimStrength;

    // A facet is identified by its flat normal; about one in six flashes on a given beat.
    float facetSeed = hash12(floor(n.xy * 7.0 + 0.5) + floor(max(p_beat, 0.0)) * vec2(3.7, 1.3));
    float sparkle = step(0.83, facetSeed) * beatPulse(p_beat) * sparkleStrength;

    fragColor = vec4(body + specular + rim + vec3(sparkle), 1.0);
}
#endif
