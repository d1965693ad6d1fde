// Colour helpers shared by the post-processing and overlay programs: luminance, the JPEG colour
// space, hue rotation, the filmic curve and two integer hashes.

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

// A filmic curve from linear light straight to display values (the display gamma is folded in,
// so no power function is needed): a toe that keeps the darkest values black, a soft shoulder.
vec3 filmicToDisplay(vec3 x) {
    x = max(x - 0.004, vec3(0.0));
    return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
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

// Cheaper and rougher than hash3, for per-pixel noise that changes every frame anyway.
float hashPixel(uvec2 pixel, uint frame) {
    uint h = pixel.x * 73856093u ^ pixel.y * 19349663u ^ frame * 83492791u;
    h = (h ^ (h >> 13u)) * 1274126177u;
    return float(h >> 8u) / 16777216.0;
}
