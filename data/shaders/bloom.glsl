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
// Gaussian, sigma 1.6 output pixels, taps at 0..3, normalised over -3..3.
const float kWeights[4] = float[4](0.25604, 0.21061, 0.11722, 0.04415);

vec3 brightPass(vec3 c) {
    c = min(c, vec3(kFireflyLimit));
    float peak = max(c.r, max(c.g, c.b));
    float soft = clamp(peak - kThreshold + kKnee, 0.0, 2.0 * kKnee);
    soft = soft * soft / (4.0 * kKnee + 1e-4);
    return c * (max(soft, peak - kThreshold) / max(peak, 1e-4));
}

void main() {
    vec2 texel = 1.0 / vec2(textureSize(colorbuffer, 0));
    vec3 sum;
    if (vertical == 0) {
        // Each tap sits between two source columns and two source rows, so the bilinear fetch is
        // the 2x2 average of the pixels one output pixel covers.
        vec2 step = vec2(2.0 * texel.x, 0.0);
        sum = brightPass(texture(colorbuffer, uv).rgb) * kWeights[0];
        for (int i = 1; i < 4; ++i) {
            sum += (brightPass(texture(colorbuffer, uv + step * float(i)).rgb) +
                    brightPass(texture(colorbuffer, uv - step * float(i)).rgb)) * kWeights[i];
        }
    } else {
        vec2 step = vec2(0.0, texel.y);
        sum = texture(colorbuffer, uv).rgb * kWeights[0];
        for (int i = 1; i < 4; ++i) {
            sum += (texture(colorbuffer, uv + step * float(i)).rgb + texture(colorbuffer, uv - step * float(i)).rgb) *
                   kWeights[i];
        }
    }
    fragColor = vec4(sum, 1.0); // opaque: the pass is drawn with blending on
}
#endif
