// JPEG-style encode, first half: the horizontal 8-point DCT of every row of every 8x8 block of the
// finished picture ("buffer") in Y, Cb, Cr, written unquantised to the float buffer. The vertical
// half, the quantisation and the inverse run in the decode pass, which is the one that receives
// "p_jpeg". Blocks reaching past the picture's right edge repeat its last column, as a JPEG encoder
// pads them.
#include "include/common.glsl"
#include "include/fullscreen.glsl"
#include "include/color.glsl"
#include "include/jpeg.glsl"

#ifdef FRAGMENT
uniform sampler2D buffer;

vec3 sampleYcc(int x, int y, int lastX) {
    return rgbToYcc(texelFetch(buffer, ivec2(min(x, lastX), y), 0).rgb);
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    int blockX = (pixel.x / kBlock) * kBlock;
    vec4 freq = vec4(float(pixel.x - blockX));
    int lastX = textureSize(buffer, 0).x - 1;
    vec4 low = dctBasis(freq, kFirstFour), high = dctBasis(freq, kLastFour);
    int y = pixel.y;
    vec3 sum = sampleYcc(blockX, y, lastX) * low.x + sampleYcc(blockX + 1, y, lastX) * low.y +
               sampleYcc(blockX + 2, y, lastX) * low.z + sampleYcc(blockX + 3, y, lastX) * low.w +
               sampleYcc(blockX + 4, y, lastX) * high.x + sampleYcc(blockX + 5, y, lastX) * high.y +
               sampleYcc(blockX + 6, y, lastX) * high.z + sampleYcc(blockX + 7, y, lastX) * high.w;
    fragColor = vec4(sum, 1.0); // alpha 1: the pass is drawn with blending on
}
#endif
