// Nebula layers: soft, colourful gas for additive drawing. The "nebula" model's vertex colour is the
// density (white centre, black rim); value noise tears it into clumps as "p_neb_structs" goes from
// 0 to 1, and "neb_color_offset" (set per layer by the nebula drawer) turns the hue, so stacked layers
// differ in colour. Planes seen edge-on fade out, so the crossed planes never show as bright lines,
// and clouds that would fill the picture fade and are skipped, which bounds the blending cost.
// Palette, strength and cloud size come from materials "nebula" to "nebula4", all on this program.
// The model leaves out the rim triangles this program discards whole at an "intensity" up to 0.25
// (tools/meshes/basic_shapes.py), so a material must stay at or below that.
#include "include/common.glsl"
#include "include/color.glsl"
#include "include/noise.glsl"

uniform float neb_color_offset;
uniform float p_neb_structs;
uniform float p_time;
uniform float p_beat;

uniform vec3 coreColor;
uniform vec3 rimColor;
uniform float intensity;
uniform float hueTurnsPerOffset; // hue turns per unit of "neb_color_offset"
uniform float structureScale;    // noise cells across one plane
uniform float driftSpeed;        // noise drift, in cells per second
uniform float beatGlow;
uniform float puffScale;         // size of a cloud against the model

const float kModelRadius = 2.83; // the corners of the model's planes, 2 along each axis
const float kInvisible = 1.0 / 1024.0; // density^3 * intensity below which a fragment adds nothing
// Coverage: the cloud's radius against half the picture height; 1 fills the picture top to bottom.
const float kFadeStartCoverage = 0.8;
const float kFadeEndCoverage = 1.5;

// Where a point of a plane samples the structure noise: every layer elsewhere, drifting with time.
vec2 structureCoordinate(vec2 uv) {
    return uv * structureScale + vec2(neb_color_offset * 31.0, p_time * driftSpeed);
}

#ifdef VERTEX
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec2 texCoord;

out float vDensity;
out vec3 vColor;
out float vStructureNoise;
out float gl_ClipDistance[1];

// A cloud the eye is inside, or that fills more than the picture, costs whole screens of blending
// per plane and adds only a flat wash: such clouds fade out and, once gone, collapse to nothing so
// they are not rasterised at all.
float closeUpFade() {
    vec3 centre = (modelViewMatrix * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    float stretch = max(length(modelViewMatrix[0].xyz),
                        max(length(modelViewMatrix[1].xyz), length(modelViewMatrix[2].xyz)));
    float radius = kModelRadius * puffScale * stretch;
    float coverage = radius / max(length(centre), 1e-4) * projectionMatrix[1][1];
    return 1.0 - smoothstep(kFadeStartCoverage, kFadeEndCoverage, coverage);
}

void main() {
    float fade = closeUpFade();
    vec4 viewPos = modelViewMatrix * vec4(position.xyz * puffScale, 1.0);
    vDensity = color.r * fade;
    // The structure noise is sampled per vertex and interpolated: soft enough for gas, and per-pixel
    // noise would double the cost of the thousands of blended pixels every layer covers.
    vStructureNoise = valueNoise(structureCoordinate(texCoord));

    // Everything but the density and the structure is the same across a small stretch of the
    // cloud, so it is worked out per vertex: the layer's hue turn, strength, beat glow and the fade
    // of planes seen edge-on.
    float facing = abs(dot(normalize(normalMatrix * normal), normalize(-viewPos.xyz)));
    float edgeOn = smoothstep(0.05, 0.45, facing);
    float glow = 1.0 + beatGlow * exp(-4.0 * fract(max(p_beat, 0.0)));
    vec3 tint = mix(rimColor, coreColor, color.r * color.r * color.r);
    vColor = max(rotateHue(tint, neb_color_offset * hueTurnsPerOffset), vec3(0.0));
    vColor *= intensity * glow * edgeOn;

    gl_Position = fade > 0.0 ? projectionMatrix * viewPos : vec4(2.0, 2.0, 2.0, 1.0);
    // Clip distances interpolate across a triangle as the density does, so a plane cut at this density
    // leaves out, before rasterising, only fragments the fragment stage would discard (the cut sits a
    // tenth below the discard level). The nebula drawer enables the plane; it trims the dim rims,
    // which are most of every layer's area.
    float discardBelow = intensity > 0.0 ? pow(kInvisible / intensity, 1.0 / 3.0) : 2.0;
    gl_ClipDistance[0] = vDensity - 0.9 * discardBelow;
}
#endif

#ifdef FRAGMENT
in float vDensity;
in vec3 vColor;
in float vStructureNoise;
layout(location = 0) out vec4 fragColor;

const float kBaseStructure = 0.35;

void main() {
    // A steep falloff keeps the rims dark; a little structure is always there, so even smooth gas
    // has gaps the background shows through.
    float d = vDensity * vDensity * vDensity;
    if (d * intensity < kInvisible) discard; // the dark rims: nothing to add
    float torn = smoothstep(0.35, 0.85, vStructureNoise) * 2.5;
    float structure = mix(1.0, torn, clamp(kBaseStructure + p_neb_structs, 0.0, 1.0));
    fragColor = vec4(vColor * (d * structure), 1.0);
}
#endif
