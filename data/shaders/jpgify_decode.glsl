// JPEG-style decode, the last pass into the window. With "p_jpeg" 0 it copies the clean picture
// ("colorbuffer") exactly. Otherwise it finishes the 8x8 DCT of the encoded rows ("buffer") with
// the vertical transform, quantises the coefficients with the standard JPEG tables at a quality
// that falls from 50 through about 6 at |p_jpeg| 0.5 to 1 at |p_jpeg| 1, inverts both transforms
// and mixes the result in quickly (fully from |p_jpeg| 0.125). Only the lowest four of the eight
// frequencies in each direction are decoded: at the qualities this effect is for, the upper ones
// quantise to nearly nothing, and dropping them is what makes the pass affordable on a software
// renderer. A negative "p_jpeg" also corrupts a share of the blocks, new ones four times a beat:
// they show a neighbour's coefficients with their colour pushed off, like a damaged file. Blocks
// cut by the picture's edge stay clean.
#include "include/common.glsl"
#include "include/fullscreen.glsl"
#include "include/color.glsl"
#include "include/jpeg.glsl"

#ifdef FRAGMENT
uniform sampler2D buffer;
uniform sampler2D colorbuffer;
uniform float p_jpeg;
uniform float p_beat;

const int kFrequencies = 4;       // decoded per direction
const float kFullMixStrength = 0.125;
const float kCorruptShare = 0.12; // of the blocks, at |p_jpeg| 1

// ITU T.81 Annex K quantisation tables, vertical frequencies 0..3 of horizontal frequency u.
// Picked by comparison, not by array index: indexing arrays per pixel is slow on software renderers.
vec4 lumaColumn(int u) {
    return u == 0 ? vec4(16.0, 12.0, 14.0, 14.0) : u == 1 ? vec4(11.0, 12.0, 13.0, 17.0)
         : u == 2 ? vec4(10.0, 14.0, 16.0, 22.0) : vec4(16.0, 19.0, 24.0, 29.0);
}

vec4 chromaColumn(int u) {
    return u == 0 ? vec4(17.0, 18.0, 24.0, 47.0) : u == 1 ? vec4(18.0, 21.0, 26.0, 66.0)
         : u == 2 ? vec4(24.0, 26.0, 56.0, 99.0) : vec4(47.0, 66.0, 99.0, 99.0);
}

// The libjpeg quality scale, in percent of the table; steps are kept to 1..255 as a baseline
// encoder keeps them, which also keeps black black at the lowest qualities.
float tableScale(float strength) {
    float falloff = 1.0 - strength;
    float quality = max(1.0, 50.0 * falloff * falloff * falloff);
    return quality < 50.0 ? 5000.0 / quality : 200.0 - 2.0 * quality;
}

vec4 quantise(vec4 coefficients, vec4 table, float scale) {
    vec4 step = clamp(floor((table * scale + 50.0) / 100.0), 1.0, 255.0);
    return floor(coefficients / step + 0.5) * step;
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 clean = texelFetch(colorbuffer, pixel, 0).rgb;
    float strength = min(abs(p_jpeg), 1.0);
    ivec2 block = (pixel / kBlock) * kBlock;
    ivec2 size = textureSize(buffer, 0);
    bool whole = all(lessThanEqual(block + kBlock, size));

    // Loop counts of 0 keep the clean path cheap: a branch would still run both of its sides on a
    // software renderer, a loop that ends at once runs its body only once.
    int columns = strength == 0.0 ? 0 : kFrequencies;
    int rows = strength == 0.0 ? 0 : kBlock;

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
    vec4 verticalBasis = dctBasis(kFirstFour, position.yyyy);
    float scale = tableScale(strength);
    // The basis at row y is cos((2y + 1) v pi / 16), scaled; it is stepped from row to row by
    // rotating the angle, which is cheaper than a cosine per row.
    const vec4 firstCos = cos(kFirstFour * (PI / 16.0)), firstSin = sin(kFirstFour * (PI / 16.0));
    const vec4 stepCos = cos(kFirstFour * (PI / 8.0)), stepSin = sin(kFirstFour * (PI / 8.0));
    vec3 ycc = vec3(0.0);
    for (int u = 0; u < columns; ++u) {
        // Vertical DCT of column u: its coefficients of vertical frequencies 0..3 per channel.
        vec4 luma = vec4(0.0), blueDiff = vec4(0.0), redDiff = vec4(0.0);
        vec4 rowCos = firstCos, rowSin = firstSin;
        for (int y = 0; y < rows; ++y) {
            vec3 r = texelFetch(buffer, source + ivec2(u, y), 0).rgb;
            vec4 basis = rowCos * kBasisScaleLow;
            luma += r.x * basis;
            blueDiff += r.y * basis;
            redDiff += r.z * basis;
            vec4 nextCos = rowCos * stepCos - rowSin * stepSin;
            rowSin = rowSin * stepCos + rowCos * stepSin;
            rowCos = nextCos;
        }
        // Quantise, invert vertically at this pixel's row, then add the column's horizontal share.
        vec4 lumaTable = lumaColumn(u), chromaTable = chromaColumn(u);
        vec3 column = vec3(dot(quantise(luma, lumaTable, scale), verticalBasis),
                           dot(quantise(blueDiff, chromaTable, scale), verticalBasis),
                           dot(quantise(redDiff, chromaTable, scale), verticalBasis));
        ycc += column * dctBasis(vec4(float(u)), position.xxxx).x;
    }
    vec3 decoded = clamp(yccToRgb(ycc * channelGain), 0.0, 1.0);
    float amount = whole ? min(1.0, strength / kFullMixStrength) : 0.0;
    fragColor = vec4(mix(clean, decoded, amount), 1.0); // opaque: the pass is drawn with blending on
}
#endif
