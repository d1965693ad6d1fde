// Neon lattice: the surface shows only bright contour lines where it crosses an evenly spaced 3D grid
// in world space, and everything between the lines is discarded, so a big box drawn with it is a cage
// the scene shows through and a palace drawn with it becomes a wire hologram. Lines run cyan to
// magenta with height, gold on gold-coloured vertices, and a bright scan band climbs once a bar
// ("p_beat"). Line width stays about constant in pixels. Tunables come from material "glow".
// What is the same for the whole draw (the beat's pulse, the scan band's height) and what is linear
// over a face (the grid coordinates, the tint's ends) comes from the vertex stage.
#include "include/common.glsl"
#define SURFACE_MORE_OUTPUTS
#include "include/scene_surface.glsl"

uniform float p_beat;

uniform vec3 lowColor;
uniform vec3 highColor;
uniform vec3 goldColor;
uniform float spacing;      // world units between grid planes
uniform float gradientHeight; // world height over which low turns into high
uniform float lineWidth;    // pixels
uniform float brightness;
uniform float scanStrength;

#ifdef VERTEX
out vec3 vCells;           // position in grid cells
out vec3 vLowTint;         // the tint at the bottom and at the top of the gradient, gilded or not
out vec3 vHighTint;
flat out vec2 vScanAndGain; // the scan band's height and the brightness at this beat

void surfaceMoreOutputs() {
    // The offset keeps flat faces from lying exactly on a grid plane, which would light them whole.
    vCells = vWorldPos / spacing + vec3(0.371, 0.173, 0.629);
    float gilded = smoothstep(0.35, 0.55, vColor.r - vColor.b);
    vLowTint = mix(lowColor, goldColor, gilded);
    vHighTint = mix(highColor, goldColor, gilded);
    float pulse = exp(-5.0 * fract(max(p_beat, 0.0)));
    vScanAndGain = vec2(fract(max(p_beat, 0.0) * 0.25) * gradientHeight * 1.2, brightness * (1.0 + 0.4 * pulse));
}
#endif

#ifdef FRAGMENT
in vec3 vCells;
in vec3 vLowTint;
in vec3 vHighTint;
flat in vec2 vScanAndGain;

void main() {
    vec3 width = max(fwidth(vCells), vec3(1e-4));
    vec3 distanceToPlane = abs(fract(vCells - 0.5) - 0.5) / width;
    float line = 1.0 - smoothstep(0.5 * lineWidth, 0.5 * lineWidth + 1.0,
                                  min(min(distanceToPlane.x, distanceToPlane.y), distanceToPlane.z));

    float height = clamp(vWorldPos.y / gradientHeight, 0.0, 1.0);
    vec3 tint = mix(vLowTint, vHighTint, height);

    float scan = exp(-abs(vWorldPos.y - vScanAndGain.x) * 0.6) * scanStrength;
    float glow = line * (1.0 + scan) * vScanAndGain.y;
    if (glow < 0.02) discard;
    fragColor = vec4(tint * glow, 1.0);
}
#endif
