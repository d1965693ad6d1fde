// JPEG-style decode, the last pass into the window. With "p_jpeg" 0 it copies the clean picture
// ("colorbuffer") exactly. Otherwise it quantises the block coefficients of the encoded buffer
// ("buffer", layout in include/jpeg.glsl) at a quality that falls from 50 through about 6 at
// |p_jpeg| 0.5 to 1 at |p_jpeg| 1, inverts the transform and mixes the result in quickly (fully
// from |p_jpeg| 0.125). The coefficients kept are the ones the standard JPEG tables treat nearly
// alike (steps 10 to 17), so one step per quality stands for the table; like a baseline encoder's,
// it stays within 1..255, which also keeps black black at the lowest qualities. A negative
// "p_jpeg" also corrupts a share of the blocks, new ones four times a beat: they show a
// neighbour's coefficients with their colour pushed off, like a damaged file. Blocks cut by the
// picture's edge stay clean.
// A software renderer runs every instruction of a shader for every pixel, both sides of a branch
// included; only a loop stops early, after its first pass, when no pixel needs another. So the
// decoding is one loop over the stored coefficient pixels that runs no further with "p_jpeg" at 0,
// and what stays outside it is kept to a few multiplies.
#include "include/common.glsl"
#include "include/fullscreen.glsl"
#include "include/color.glsl"
#include "include/jpeg.glsl"

#ifdef FRAGMENT
uniform sampler2D buffer;
uniform sampler2D colorbuffer;
uniform float p_jpeg;
uniform float p_beat;

const float kTableStep = 13.0;    // the luma table's steps for frequencies 0..2 are 10..16
const float kFullMixStrength = 0.125;
const float kCorruptShare = 0.12; // of the blocks, at |p_jpeg| 1

// The libjpeg quality scale applied to kTableStep, as a baseline encoder rounds and limits it.
float quantiserStep(float strength) {
    float falloff = 1.0 - strength;
    float quality = max(1.0, 50.0 * falloff * falloff * falloff);
    float percent = quality < 50.0 ? 5000.0 / quality : 200.0 - 2.0 * quality;
    return clamp(floor((kTableStep * percent + 50.0) / 100.0), 1.0, 255.0);
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 clean = texelFetch(colorbuffer, pixel, 0).rgb;
    float strength = min(abs(p_jpeg), 1.0);
    ivec2 local = pixel & (kBlock - 1);
    ivec2 block = pixel - local;
    ivec2 size = textureSize(buffer, 0);

    // A corrupted block reads a neighbour's coefficients and pushes its colour off.
    uint seed = (uint(block.x) * 0x9E3779B1u) ^ (uint(block.y) * 0x85EBCA77u) ^
                (uint(max(p_beat, 0.0) * 4.0) * 0xC2B2AE3Du);
    seed = (seed ^ (seed >> 15u)) * 0x2C1B3C6Du;
    seed ^= seed >> 13u;
    bool corrupt = p_jpeg < 0.0 && float(seed >> 8u) < kCorruptShare * strength * 16777216.0;
    int shift = corrupt ? (int(seed & 7u) - 4 + int((seed & 7u) >= 4u)) * kBlock : 0;
    ivec2 source = ivec2(clamp(block.x + shift, 0, size.x - kBlock), block.y);

    vec3 across = blockBasis(float(local.x));
    vec3 down = blockBasis(float(local.y));
    float quantiser = quantiserStep(strength);
    int stored = strength == 0.0 ? 0 : kStoredPixels;
    vec3 ycc = vec3(0.0);
    for (int u = 0; u < stored; ++u) {
        vec3 coefficients = floor(texelFetch(buffer, source + ivec2(u, 0), 0).rgb / quantiser + 0.5) * quantiser;
        // Luma columns add their frequency u across; the last pixel holds the chroma averages.
        float luma = u == 0 ? across.x : (u == 1 ? across.y : (u == 2 ? across.z : 0.0));
        float chroma = u == kLumaColumns ? 0.125 : 0.0;
        ycc += vec3(dot(coefficients, down) * luma, coefficients.xy * chroma);
    }
    vec3 gain = corrupt ? vec3(1.0, 1.6, -1.2) : vec3(1.0);
    vec3 decoded = clamp(yccToRgb(ycc * gain), 0.0, 1.0);
    bool whole = all(lessThanEqual(block + kBlock, size));
    float amount = whole ? min(1.0, strength / kFullMixStrength) : 0.0;
    // A select, not a blend, with nothing to mix in: the copy stays exact whatever the loop left.
    fragColor = vec4(amount > 0.0 ? mix(clean, decoded, amount) : clean, 1.0);
}
#endif
