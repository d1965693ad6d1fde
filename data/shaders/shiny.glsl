// The tree's diamonds: a dark glassy body whose flat facets catch two coloured lights fixed to the
// camera (cyan from the upper left, magenta from the lower right), a fresnel rim that blends the two,
// and a few facets that flash white on each beat. Highlights go well above 1 so the bloom picks them
// up; the body stays dark. Tunables come from material "shiny".
//
// Every facet is flat and a few pixels across, so its whole light is worked out once, at one corner,
// and held flat across it: under "kasaus" hundreds of diamonds fill the frame, and a per-pixel light
// would be paid for every covered pixel. The diamond model shares corners between neighbouring facets
// and ends every triangle on a corner that carries the facet's own normal (the corner flat shading
// takes), so this stage runs about once per corner of the gem instead of three times per triangle.
// The whole tree is one instanced draw: each diamond's model matrix comes from "instanceModels".
#include "include/common.glsl"
#include "include/noise.glsl"

#ifdef VERTEX
layout(location = 0) in vec4 position;
layout(location = 2) in vec3 normal;

uniform float p_beat;
uniform samplerBuffer instanceModels; // four texels (the columns) per diamond

uniform vec3 bodyColor;
uniform vec3 lightColorA;
uniform vec3 lightColorB;
uniform float shininess;
uniform float specularStrength;
uniform float rimStrength;
uniform float sparkleStrength;

flat out vec3 vColor;

const vec3 kLightA = vec3(-0.55, 0.65, 0.52);
const vec3 kLightB = vec3(0.62, -0.35, 0.70);

float highlight(vec3 n, vec3 v, vec3 light) {
    vec3 h = normalize(normalize(light) + v);
    return pow(max(dot(n, h), 0.0), shininess);
}

// Schlick's approximation: reflectance from `f0` head-on towards 1 at grazing angles.
vec3 fresnel(vec3 f0, float cosTheta) {
    float m = 1.0 - clamp(cosTheta, 0.0, 1.0);
    float m2 = m * m;
    return f0 + (1.0 - f0) * (m2 * m2 * m);
}

// A beat pulse: 1 on the beat, decaying to 0 before the next.
float beatPulse(float beat) {
    return exp(-5.0 * fract(max(beat, 0.0)));
}

void main() {
    int first = 4 * gl_InstanceID;
    mat4 model = mat4(texelFetch(instanceModels, first), texelFetch(instanceModels, first + 1),
                      texelFetch(instanceModels, first + 2), texelFetch(instanceModels, first + 3));
    mat4 modelView = viewMatrix * model;
    vec4 viewPos = modelView * vec4(position.xyz, 1.0);
    gl_Position = projectionMatrix * viewPos;

    // Back faces are culled, so the facet's own normal faces the eye. The tree only turns and scales
    // evenly, so the model-view's own 3x3 turns normals as its inverse transpose would.
    vec3 n = normalize(mat3(modelView) * normal);
    vec3 v = normalize(-viewPos.xyz);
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

    vColor = body + specular + rim + vec3(sparkle);
}
#endif

#ifdef FRAGMENT
flat in vec3 vColor;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vec4(vColor, 1.0);
}
#endif
