// JPEG-style encode: the low-frequency DCT coefficients of every 8x8 block of the finished picture
// ("buffer"), in the layout of include/jpeg.glsl, unquantised in the float buffer; the decode pass,
// which receives "p_jpeg", quantises and inverts them. The block is read as sixteen bilinear taps,
// each the average of a 2x2 pixel square; weighting a tap with the basis summed over its square is
// exact for content that is flat within each square and gives every pixel its share.
// Only the four coefficient pixels of a block loop over the taps; every other pixel makes a single
// pass through the loop body (the least a software renderer runs) and writes (0, 0, 0, 1).
#include "include/common.glsl"
#include "include/fullscreen.glsl"
#include "include/jpeg.glsl"

#ifdef FRAGMENT
uniform sampler2D buffer;

// The basis of frequencies 0, 1, 2 summed over pixels 2k and 2k + 1, for k = 0..3.
const vec4 kPairBasis0 = vec4(0.707107);
const vec4 kPairBasis1 = vec4(0.906127, 0.375330, -0.375330, -0.906127);
const vec4 kPairBasis2 = vec4(0.653281, -0.653281, -0.653281, 0.653281);
// Full-range BT.601 in JPEG units, from 0..1 colour.
const vec3 kLuma = vec3(0.299, 0.587, 0.114) * 255.0;
const vec3 kBlueDifference = vec3(-0.168736, -0.331264, 0.5) * 255.0;
const vec3 kRedDifference = vec3(0.5, -0.418688, -0.081312) * 255.0;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 local = pixel & (kBlock - 1);
    ivec2 block = pixel - local;
    int u = local.x;
    bool chroma = u == kLumaColumns;
    int taps = (local.y == 0 && u < kStoredPixels) ? 16 : 0;
    // A luma pixel weighs each tap by the basis of its column frequency across and of frequencies
    // 0, 1, 2 down; the chroma pixel sums both colour differences with the flat basis.
    vec4 across = u == 1 ? kPairBasis1 : (u == 2 ? kPairBasis2 : kPairBasis0);
    vec3 first = chroma ? kBlueDifference : kLuma;
    vec3 second = chroma ? kRedDifference : kLuma;
    vec2 texelSize = 1.0 / vec2(textureSize(buffer, 0));

    vec3 sum = vec3(0.0);
    for (int i = 0; i < taps; ++i) {
        int k = i & 3, l = i >> 2;
        vec3 rgb = textureLod(buffer, vec2(block + 2 * ivec2(k, l) + 1) * texelSize, 0.0).rgb;
        vec3 down = l == 0 ? vec3(kPairBasis0.x, kPairBasis1.x, kPairBasis2.x)
                  : l == 1 ? vec3(kPairBasis0.y, kPairBasis1.y, kPairBasis2.y)
                  : l == 2 ? vec3(kPairBasis0.z, kPairBasis1.z, kPairBasis2.z)
                           : vec3(kPairBasis0.w, kPairBasis1.w, kPairBasis2.w);
        down = chroma ? kPairBasis0.xyz : down;
        sum += vec3(dot(rgb, first), dot(rgb, second), dot(rgb, kLuma)) * down * across[k];
    }
    // Luma is centred on 0: -128 in every pixel is -1024 in the average coefficient.
    sum.x -= (taps > 0 && u == 0) ? 1024.0 : 0.0;
    sum.z = chroma ? 0.0 : sum.z;
    fragColor = vec4(sum, 1.0);
}
#endif
