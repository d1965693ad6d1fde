// The palace's marble, white in the mesh's vertex colours: a cool moonlight from above, a magenta
// bounce from the neon horizon below, faint veins and a cyan rim that pulses on the beat ("p_beat").
// Kept below white so the bloom only picks up the rim. It is drawn over the palace's marble faces
// only (model "tajmahal_marble"); the gold trim is program "mahal_gold". Tunables come from material
// "mahal".
// The light taken in depends on the normal alone and the palace's faces are flat or finely divided
// (round parts differ from per-pixel light by a shade at most), and the vein pattern's phases are
// linear in the position: both are worked out per vertex, leaving the pixels the rim, which follows
// the view, and the two sines of the veins.
#include "include/common.glsl"
#define SURFACE_MORE_OUTPUTS
#include "include/scene_surface.glsl"

uniform float p_beat;
uniform vec3 moonColor;
uniform vec3 bounceColor;
uniform vec3 rimColor;
uniform float marbleLevel;
uniform float rimStrength;

const vec3 kMoon = vec3(-0.45, 0.8, 0.4); // world space

#ifdef VERTEX
out vec3 vLitColor;   // vertex colour x light taken in x marble level
out vec2 vVeinPhase;  // the outer wave's phase and the inner wave's
flat out vec3 vRim;   // rim colour at the beat's strength

void surfaceMoreOutputs() {
    vec3 worldNormal = normalize(mat3(viewInverseMatrix) * normalize(vViewNormal));
    float moon = max(dot(worldNormal, normalize(kMoon)), 0.0);
    float sky = 0.5 + 0.5 * worldNormal.y;
    vec3 lightIn = moonColor * moon + bounceColor * (1.0 - sky) + moonColor * 0.18 * sky;
    vLitColor = vColor.rgb * lightIn * marbleLevel;
    vVeinPhase = vec2(dot(vWorldPos, vec3(0.9, 0.55, 0.7)), vWorldPos.y * 1.3 + vWorldPos.x * 0.4);
    float pulse = exp(-5.0 * fract(max(p_beat, 0.0)));
    vRim = rimColor * rimStrength * (0.6 + 0.8 * pulse);
}
#endif

#ifdef FRAGMENT
uniform float veinStrength;

const float kPi = 3.14159265;
const float kInversePi = 0.31830989;

// sin(x) within 0.001: a parabola over each half turn, sharpened once.
float wavySine(float x) {
    float t = 2.0 * fract(x * (0.5 * kInversePi) + 0.5) - 1.0; // x = pi * t, whole turns apart
    float y = 4.0 * t * (1.0 - abs(t));
    return y + 0.225 * (y * abs(y) - y);
}

in vec3 vLitColor;
in vec2 vVeinPhase;
flat in vec3 vRim;

void main() {
    vec3 n = viewNormal();
    vec3 v = toEye();
    float facing = clamp(dot(n, v), 0.0, 1.0); // two unit vectors can dot to a hair above 1
    float grazing = 1.0 - facing, grazing2 = grazing * grazing;
    // Veins: two crossed sine waves that wander, far cheaper than noise over this much overdraw.
    // A vein runs where the outer wave crosses zero; near a crossing |sin| is the distance to it
    // (within 0.3 % over the vein's 0.12 width), and the inner wave only bends the crossings, so a
    // close polynomial serves: sine is dear per pixel on a software renderer.
    float outerPhase = vVeinPhase.x + 1.7 * wavySine(vVeinPhase.y);
    float toCrossing = abs(fract(outerPhase * kInversePi + 0.5) - 0.5) * kPi;
    float vein = 1.0 - smoothstep(0.0, 0.12, toCrossing);
    vec3 marble = vLitColor * (1.0 - veinStrength * vein) + vRim * (grazing2 * grazing2);
    fragColor = vec4(marble, 1.0);
}
#endif
