// Neon lattice: the surface shows only bright contour lines where it crosses an evenly spaced 3D grid
// in world space, and everything between the lines is discarded, so a big box drawn with it is a cage
// the scene shows through and a palace drawn with it becomes a wire hologram. Lines run cyan to
// magenta with height, gold on gold-coloured vertices, and a bright scan band climbs once a bar
// ("p_beat"). Line width stays about constant in pixels. Tunables come from material "glow".
#include "include/common.glsl"
#include "include/scene_surface.glsl"

#ifdef FRAGMENT
uniform float p_beat;

uniform vec3 lowColor;
uniform vec3 highColor;
uniform vec3 goldColor;
uniform float spacing;      // world units between grid planes
uniform float gradientHeight; // world height over which low turns into high
uniform float lineWidth;    // pixels
uniform float brightness;
uniform float scanStrength;

void main() {
    // The offset keeps flat faces from lying exactly on a grid plane, which would light them whole.
    vec3 cells = vWorldPos / spacing + vec3(0.371, 0.173, 0.629);
    vec3 width = max(fwidth(cells), vec3(1e-4));
    vec3 distanceToPlane = abs(fract(cells - 0.5) - 0.5) / width;
    float line = 1.0 - smoothstep(0.5 * lineWidth, 0.5 * lineWidth + 1.0,
                                  min(min(distanceToPlane.x, distanceToPlane.y), distanceToPlane.z));

    float height = clamp(vWorldPos.y / gradientHeight, 0.0, 1.0);
    vec3 tint = mix(lowColor, highColor, height);
    float gilded = smoothstep(0.35, 0.55, vColor.r - vColor.b);
    tint = mix(tint, goldColor, gilded);

    float scanAt = fract(max(p_beat, 0.0) * 0.25) * gradientHeight * 1.2;
    float scan = exp(-abs(vWorldPos.y - scanAt) * 0.6) * scanStrength;
    float glow = line * (1.0 + scan) * brightness * (1.0 + 0.4 * beatPulse(p_beat));
    if (glow < 0.02) discard;
    fragColor = vec4(tint * glow, 1.0);
}
#endif
