// Nebula layers: soft, colourful gas for additive drawing. The "nebula" model's vertex colour is the
// density (white centre, black rim); value noise tears it into filaments as "p_neb_structs" goes from
// 0 to 1, and "neb_color_offset" (set per layer by the nebula drawer) turns the hue, so stacked layers
// differ in colour. Planes seen edge-on fade out, so the crossed planes never show as bright lines.
// Palette and strength come from materials "nebula" to "nebula4", which all use this program.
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

#ifdef VERTEX
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec2 texCoord;

out vec2 vUv;
out float vDensity;
out float vFacing;

void main() {
    vec4 viewPos = modelViewMatrix * vec4(position.xyz, 1.0);
    vUv = texCoord;
    vDensity = color.r;
    vFacing = abs(dot(normalize(normalMatrix * normal), normalize(-viewPos.xyz)));
    gl_Position = projectionMatrix * viewPos;
}
#endif

#ifdef FRAGMENT
in vec2 vUv;
in float vDensity;
in float vFacing;
layout(location = 0) out vec4 fragColor;

void main() {
    float d = vDensity * vDensity;
    vec2 p = vUv * structureScale + vec2(neb_color_offset * 31.0, p_time * driftSpeed);
    float n = fbm2(p);
    float torn = smoothstep(0.3, 0.8, n) * 2.4;
    float structure = mix(1.0, torn, clamp(p_neb_structs, 0.0, 1.0));

    vec3 c = mix(rimColor, coreColor, d);
    c = max(rotateHue(c, neb_color_offset * hueTurnsPerOffset + (n - 0.5) * 0.2), vec3(0.0));

    float edgeOn = smoothstep(0.05, 0.45, vFacing);
    float glow = 1.0 + beatGlow * exp(-4.0 * fract(max(p_beat, 0.0)));
    fragColor = vec4(c * (d * structure * edgeOn * intensity * glow), 1.0);
}
#endif
