// Cheap procedural noise for the scene programs: a sine-free hash and two-dimensional value noise.
// Good enough for gas and flicker; not meant for anything that must tile.

// Uniformly spread in [0, 1) for any point; stable on every driver because it avoids sin().
float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// Smoothly interpolated hash values on the integer grid, in [0, 1).
float valueNoise(vec2 p) {
    vec2 cell = floor(p);
    vec2 f = p - cell;
    f = f * f * (3.0 - 2.0 * f);
    float a = hash12(cell);
    float b = hash12(cell + vec2(1.0, 0.0));
    float c = hash12(cell + vec2(0.0, 1.0));
    float d = hash12(cell + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

