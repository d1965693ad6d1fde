// Bloom: one direction of a separable Gaussian blur at half resolution. The horizontal pass
// ("vertical" 0) reads the full-size scene, keeps only what is brighter than the threshold (with a
// soft knee, so glows fade in instead of popping) and halves the size; the vertical pass
// ("vertical" 1) finishes the blur. The combining pass widens it further with the mip chain.
#include "include/common.glsl"
#include "include/fullscreen.glsl"

#ifdef FRAGMENT
uniform sampler2D colorbuffer;
uniform int vertical;

const float kThreshold = 0.75; // linear scene value where glow starts
const float kKnee = 0.35;      // width of the soft start below the threshold
const float kFireflyLimit = 32.0;
// Gaussian with sigma 1.6 output pixels over taps -3..3, normalised; written out tap by tap
// because software renderers index arrays slowly.
const float kWeight0 = 0.25604, kWeight1 = 0.21061, kWeight2 = 0.11722, kWeight3 = 0.04415;

vec3 brightPass(vec3 c) {
    c = min(c, vec3(kFireflyLimit));
    float peak = max(c.r, max(c.g, c.b));
    float soft = clamp(peak - kThreshold + kKnee, 0.0, 2.0 * kKnee);
    soft = soft * soft / (4.0 * kKnee + 1e-4);
    return c * (max(soft, peak - kThreshold) / max(peak, 1e-4));
}

// The horizontal pass thresholds every tap; the vertical one passes them through.
vec3 tap(vec2 at, bool threshold) {
    vec3 c = texture(colorbuffer, at).rgb;
    return threshold ? brightPass(c) : c;
}

void main() {
    // Both directions share one code path: a software renderer would run both sides of a branch.
    // Horizontal taps read the full-size scene between two source columns and two source rows, so
    // one bilinear fetch is the 2x2 average of the pixels an output pixel covers.
    bool horizontal = vertical == 0;
    vec2 texel = 1.0 / vec2(textureSize(colorbuffer, 0));
    vec2 step = horizontal ? vec2(2.0 * texel.x, 0.0) : vec2(0.0, texel.y);
    vec3 sum = tap(uv, horizontal) * kWeight0 +
               (tap(uv + step, horizontal) + tap(uv - step, horizontal)) * kWeight1 +
               (tap(uv + 2.0 * step, horizontal) + tap(uv - 2.0 * step, horizontal)) * kWeight2 +
               (tap(uv + 3.0 * step, horizontal) + tap(uv - 3.0 * step, horizontal)) * kWeight3;
    fragColor = vec4(sum, 1.0); // opaque: the pass is drawn with blending on
}
#endif
