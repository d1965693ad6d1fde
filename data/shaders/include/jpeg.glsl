// The 8x8 block DCT shared by the JPEG-style encode and decode passes. The picture is cut into
// 8x8 blocks from the bottom-left corner and converted to Y, Cb, Cr in JPEG units (samples 0..255
// centred on 0). The transform is the orthonormal DCT-II, split into its two one-dimensional
// halves: the encode pass transforms the rows, the decode pass the columns, so each pass fetches
// only what it must. In the encoded buffer, pixel (u, y) of a block holds row y's coefficient of
// horizontal frequency u, for Y, Cb and Cr in red, green and blue.

const int kBlock = 8;

// Basis values of frequency `freq` at sample position `x` (0..7 each, four pairs at once) with the
// normalisation folded in: coefficient(f) = sum over x of sample(x) * basis(f, x), and
// sample(x) = sum over f of coefficient(f) * basis(f, x).
vec4 dctBasis(vec4 freq, vec4 x) {
    vec4 scale = mix(vec4(0.5), vec4(0.35355339), equal(freq, vec4(0.0))); // sqrt(2/8), sqrt(1/8)
    return scale * cos((2.0 * x + 1.0) * freq * (PI / 16.0));
}

// dctBasis's normalisation of frequencies 0..3.
const vec4 kBasisScaleLow = vec4(0.35355339, 0.5, 0.5, 0.5);
const vec4 kFirstFour = vec4(0.0, 1.0, 2.0, 3.0);
const vec4 kLastFour = vec4(4.0, 5.0, 6.0, 7.0);
