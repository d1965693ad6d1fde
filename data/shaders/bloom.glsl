// Bloom: one direction of a separable blur at half resolution, three bilinear taps per pass. The
// horizontal pass ("vertical" 0) reads the full-size scene: every tap sits on the corner of four
// source pixels, so one filtered read is their average, and the taps 3 source pixels either side
// of the centre give each source column the same total share and spread over the output pixels
// wherever it lies, so a thin bright line glows evenly as it moves. Every tap keeps only what is
// brighter than the threshold, with a soft knee so glows fade in instead of popping. The vertical
// pass ("vertical" 1) reads that half-size result and draws level 1 of the mipmapped target, at a
// quarter of the frame size: each of its pixels is the average of two columns and two rows of a
// five-row Gaussian blur, a kernel over six rows that three filtered reads give exactly (each read
// sits between two columns and weighs two rows). Both passes run the same instructions: a software
// renderer would run both sides of a branch anyway. The combining pass widens the glow with the mip
// chain of the result.
#include "include/common.glsl"
#include "include/fullscreen.glsl"

#ifdef FRAGMENT
uniform sampler2D colorbuffer;
uniform int vertical;

const float kThreshold = 0.75; // linear scene value where glow starts
const float kKnee = 0.35;      // width of the soft start below the threshold
const float kFireflyLimit = 32.0;

// Offset of the side taps in texels of the source, and the weights of the centre and side taps.
// Horizontal: sigma about 1.1 output pixels. Vertical: a Gaussian of sigma 1.05 in half-size rows
// over rows -2..2 (0.385, 0.2448, 0.0627), averaged over the two rows of a level-1 texel: rows -2..3
// of that pair weigh 0.03137, 0.15375, 0.31488, 0.31488, 0.15375, 0.03137. The centre read takes
// rows 0 and 1, the side reads rows 2 and 3 (and -1 and -2) at 2 + 0.03137 / 0.18512 rows, which is
// 1.66943 rows from the pair's middle.
const float kAcrossOffset = 3.0;
const vec2 kAcrossWeights = vec2(0.5, 0.25);
const float kDownOffset = 1.66943;
const vec2 kDownWeights = vec2(0.62977, 0.185115);

vec3 brightPass(vec3 c) {
    c = min(c, vec3(kFireflyLimit)); // also turns an overflowed (infinite) pixel into a bright one
    float peak = max(c.r, max(c.g, c.b));
    float soft = clamp(peak - kThreshold + kKnee, 0.0, 2.0 * kKnee);
    float excess = max(soft * soft * (0.25 / kKnee), peak - kThreshold);
    return c * (excess / max(peak, 1e-4));
}

void main() {
    bool horizontal = vertical == 0;
    vec2 texel = 1.0 / vec2(textureSize(colorbuffer, 0));
    vec2 side = horizontal ? vec2(kAcrossOffset * texel.x, 0.0) : vec2(0.0, kDownOffset * texel.y);
    vec2 weights = horizontal ? kAcrossWeights : kDownWeights;
    vec3 before = textureLod(colorbuffer, uv - side, 0.0).rgb;
    vec3 centre = textureLod(colorbuffer, uv, 0.0).rgb;
    vec3 after = textureLod(colorbuffer, uv + side, 0.0).rgb;
    if (horizontal) {
        before = brightPass(before);
        centre = brightPass(centre);
        after = brightPass(after);
    }
    fragColor = vec4(centre * weights.x + (before + after) * weights.y, 1.0); // opaque: the pass replaces the target
}
#endif
