// The 8x8 block transform shared by the JPEG-style encode and decode passes. The picture is cut into
// 8x8 blocks from the bottom-left corner and converted to Y, Cb, Cr in JPEG units (samples 0..255,
// luma centred on 0). The transform is the orthonormal two-dimensional DCT-II, kept to the
// frequencies a low-quality JPEG shows: horizontal and vertical frequencies 0..2 of the luma and
// only the average (frequency 0, 0) of each chroma channel, so colour comes in flat 8x8 patches.
// The encode pass stores them in the first four pixels of each block's bottom row (red, green and
// blue only: the pass is drawn with blending, so alpha must stay 1): pixel (u, 0) for u = 0..2
// holds luma coefficients (u, 0), (u, 1), (u, 2); pixel (3, 0) the Cb and Cr averages.

const int kBlock = 8;
const int kLumaColumns = 3;
const int kStoredPixels = 4;

// Basis values of frequencies 0, 1, 2 at sample position `position` (0..7): sqrt(1/8), then
// 0.5 * cos((2 p + 1) f pi / 16). The cosine of the first frequency is an odd polynomial of the
// angle's distance from a quarter turn (within 2e-4 on the eight positions); the second follows
// from it by the double-angle rule, so no cosine is evaluated.
vec3 blockBasis(float position) {
    float z = (2.0 * position - 7.0) * (PI / 16.0);
    float z2 = z * z;
    float c = -z * (1.0 + z2 * (-1.0 / 6.0 + z2 * (1.0 / 120.0 - z2 * (1.0 / 5040.0))));
    return vec3(0.35355339, 0.5 * c, c * c - 0.5);
}
