// Colour helpers shared by the post-processing and overlay programs: luminance, the JPEG colour
// space, hue rotation, the filmic curve, display encoding and a cheap integer hash.

float luminance(vec3 c) {
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

// Full-range BT.601 as JPEG uses it, in units of 0..255 with the chroma centred on 0.
vec3 rgbToYcc(vec3 rgb) {
    vec3 c = rgb * 255.0;
    return vec3(dot(c, vec3(0.299, 0.587, 0.114)) - 128.0, dot(c, vec3(-0.168736, -0.331264, 0.5)),
                dot(c, vec3(0.5, -0.418688, -0.081312)));
}

vec3 yccToRgb(vec3 ycc) {
    float y = ycc.x + 128.0;
    return vec3(y + 1.402 * ycc.z, y - 0.344136 * ycc.y - 0.714136 * ycc.z, y + 1.772 * ycc.y) / 255.0;
}

// Rotates the colour about the grey axis by `turns` full turns; greys stay where they are.
vec3 rotateHue(vec3 c, float turns) {
    float angle = turns * 2.0 * PI;
    vec3 k = vec3(0.57735027);
    float cosA = cos(angle);
    return c * cosA + cross(k, c) * sin(angle) + k * dot(k, c) * (1.0 - cosA);
}

// A fitted filmic curve: toe in the shadows, soft shoulder, black stays black.
vec3 filmicToneMap(vec3 x) {
    x = max(x, vec3(0.0));
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

vec3 encodeSrgb(vec3 linear) {
    vec3 lo = linear * 12.92;
    vec3 hi = 1.055 * pow(linear, vec3(1.0 / 2.4)) - 0.055;
    return mix(lo, hi, step(vec3(0.0031308), linear));
}

// Uniformly spread in [0, 1): a few integer rounds, stable on every driver.
float hash3(uvec3 v) {
    v = v * 1664525u + 1013904223u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    v ^= v >> 16u;
    v.x += v.y * v.z;
    return float(v.x >> 8u) / 16777216.0;
}
