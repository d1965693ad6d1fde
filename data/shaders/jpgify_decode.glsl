// JPEG-style decode, the last pass into the window. With "p_jpeg" 0 it copies the clean picture
// ("colorbuffer") exactly. Otherwise it finishes the 8x8 DCT of the encoded rows ("buffer") with
// the vertical transform, quantises the coefficients with the standard JPEG tables at a quality
// that falls from about 50 to 1 as |p_jpeg| rises to 1, inverts both transforms and mixes the
// result in quickly (fully from |p_jpeg| 0.125). From |p_jpeg| 0.35 on only the lowest four
// frequencies each way are kept, which at such qualities is nearly all that survives anyway and
// halves the cost. A negative "p_jpeg" also corrupts a share of the blocks, new ones four times a
// beat: they show a neighbour's coefficients with their colour pushed off, like a damaged file.
// Blocks cut by the picture's edge stay clean.
#include "include/common.glsl"
#include "include/fullscreen.glsl"
#include "include/color.glsl"
#include "include/jpeg.glsl"

#ifdef FRAGMENT
uniform sampler2D buffer;
uniform sampler2D colorbuffer;
uniform float p_jpeg;
uniform float p_beat;

// ITU T.81 Annex K quantisation tables, by column: frequencies v = 0..3 and 4..7 of column u.
// Picked by comparison, not by array index: indexing arrays per pixel is slow on software renderers.
void lumaColumn(int u, out vec4 low, out vec4 high) {
    low = u == 0 ? vec4(16.0, 12.0, 14.0, 14.0) : u == 1 ? vec4(11.0, 12.0, 13.0, 17.0)
        : u == 2 ? vec4(10.0, 14.0, 16.0, 22.0) : u == 3 ? vec4(16.0, 19.0, 24.0, 29.0)
        : u == 4 ? vec4(24.0, 26.0, 40.0, 51.0) : u == 5 ? vec4(40.0, 58.0, 57.0, 87.0)
        : u == 6 ? vec4(51.0, 60.0, 69.0, 80.0) : vec4(61.0, 55.0, 56.0, 62.0);
    high = u == 0 ? vec4(18.0, 24.0, 49.0, 72.0) : u == 1 ? vec4(22.0, 35.0, 64.0, 92.0)
         : u == 2 ? vec4(37.0, 55.0, 78.0, 95.0) : u == 3 ? vec4(56.0, 64.0, 87.0, 98.0)
         : u == 4 ? vec4(68.0, 81.0, 103.0, 112.0) : u == 5 ? vec4(109.0, 104.0, 121.0, 100.0)
         : u == 6 ? vec4(103.0, 113.0, 120.0, 103.0) : vec4(77.0, 92.0, 101.0, 99.0);
}

void chromaColumn(int u, out vec4 low, out vec4 high) {
    low = u == 0 ? vec4(17.0, 18.0, 24.0, 47.0) : u == 1 ? vec4(18.0, 21.0, 26.0, 66.0)
        : u == 2 ? vec4(24.0, 26.0, 56.0, 99.0) : u == 3 ? vec4(47.0, 66.0, 99.0, 99.0) : vec4(99.0);
    high = vec4(99.0);
}

const float kFullMixStrength = 0.125;
const float kLowFrequenciesOnlyFrom = 0.35;
const float kCorruptShare = 0.12; // of the blocks, at |p_jpeg| 1

// The libjpeg quality scale, in percent of the table.
float tableScale(float strength) {
    float quality = max(1.0, 50.0 * (1.0 - strength) * (1.0 - strength));
    return quality < 50.0 ? 5000.0 / quality : 200.0 - 2.0 * quality;
}

vec4 quantise(vec4 coefficients, vec4 table, float scale) {
    vec4 step = max(vec4(1.0), floor((table * scale + 50.0) / 100.0));
    return floor(coefficients / step + 0.5) * step;
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 clean = texelFetch(colorbuffer, pixel, 0).rgb;
    float strength = min(abs(p_jpeg), 1.0);
    ivec2 block = (pixel / kBlock) * kBlock;
    ivec2 size = textureSize(buffer, 0);
    bool whole = all(lessThanEqual(block + kBlock, size));

    // Loop counts of 0 keep the clean path cheap: a branch would still run both sides here.
    int frequencies = strength == 0.0 ? 0 : (strength < kLowFrequenciesOnlyFrom ? kBlock : 4);
    int rows = frequencies == 0 ? 0 : kBlock;
    float keepHigh = frequencies == kBlock ? 1.0 : 0.0;

    // A corrupted block decodes a neighbour's coefficients with its colour pushed off.
    ivec2 source = block;
    vec3 channelGain = vec3(1.0);
    if (p_jpeg < 0.0) {
        uint tick = uint(floor(max(p_beat, 0.0) * 4.0));
        uvec3 seed = uvec3(uvec2(block / kBlock), tick);
        if (hash3(seed) < kCorruptShare * strength) {
            int offset = int(floor(hash3(seed.zyx + 11u) * 9.0)) - 4;
            source.x = clamp(block.x + offset * kBlock, 0, size.x - kBlock);
            channelGain = vec3(1.0, 1.6, -1.2);
        }
    }

    vec2 position = vec2(pixel - block);
    vec4 verticalBasisLow = dctBasis(kFirstFour, position.yyyy);
    vec4 verticalBasisHigh = dctBasis(kLastFour, position.yyyy) * keepHigh;
    float scale = tableScale(strength);
    vec3 ycc = vec3(0.0);
    for (int u = 0; u < frequencies; ++u) {
        // Vertical DCT of column u: coefficients of vertical frequencies 0..3 and 4..7 per channel.
        vec4 yLow = vec4(0.0), yHigh = vec4(0.0), cbLow = vec4(0.0), cbHigh = vec4(0.0);
        vec4 crLow = vec4(0.0), crHigh = vec4(0.0);
        // The basis at row y is cos((2y + 1) f pi / 16), scaled: stepped from row to row by
        // rotating the angle, which is cheaper than a cosine per row.
        vec4 cosLow = cos(kFirstFour * (PI / 16.0)), sinLow = sin(kFirstFour * (PI / 16.0));
        vec4 cosHigh = cos(kLastFour * (PI / 16.0)), sinHigh = sin(kLastFour * (PI / 16.0));
        vec4 stepCosLow = cos(kFirstFour * (PI / 8.0)), stepSinLow = sin(kFirstFour * (PI / 8.0));
        vec4 stepCosHigh = cos(kLastFour * (PI / 8.0)), stepSinHigh = sin(kLastFour * (PI / 8.0));
        for (int y = 0; y < rows; ++y) {
            vec3 r = texelFetch(buffer, source + ivec2(u, y), 0).rgb;
            vec4 low = cosLow * kBasisScaleLow, high = cosHigh * 0.5;
            yLow += r.x * low;
            yHigh += r.x * high;
            cbLow += r.y * low;
            cbHigh += r.y * high;
            crLow += r.z * low;
            crHigh += r.z * high;
            vec4 nextCosLow = cosLow * stepCosLow - sinLow * stepSinLow;
            sinLow = sinLow * stepCosLow + cosLow * stepSinLow;
            cosLow = nextCosLow;
            vec4 nextCosHigh = cosHigh * stepCosHigh - sinHigh * stepSinHigh;
            sinHigh = sinHigh * stepCosHigh + cosHigh * stepSinHigh;
            cosHigh = nextCosHigh;
        }
        // Quantise, then the vertical inverse at this pixel's row.
        vec4 lumaLow, lumaHigh, chromaLow, chromaHigh;
        lumaColumn(u, lumaLow, lumaHigh);
        chromaColumn(u, chromaLow, chromaHigh);
        vec3 column = vec3(dot(quantise(yLow, lumaLow, scale), verticalBasisLow) +
                               dot(quantise(yHigh, lumaHigh, scale), verticalBasisHigh),
                           dot(quantise(cbLow, chromaLow, scale), verticalBasisLow) +
                               dot(quantise(cbHigh, chromaHigh, scale), verticalBasisHigh),
                           dot(quantise(crLow, chromaLow, scale), verticalBasisLow) +
                               dot(quantise(crHigh, chromaHigh, scale), verticalBasisHigh));
        // Horizontal inverse: this column's share at this pixel.
        ycc += column * dctBasis(vec4(float(u)), position.xxxx).x;
    }
    vec3 decoded = clamp(yccToRgb(ycc * channelGain), 0.0, 1.0);
    float amount = whole ? min(1.0, strength / kFullMixStrength) : 0.0;
    fragColor = vec4(mix(clean, decoded, amount), 1.0); // opaque: the pass is drawn with blending on
}
#endif
