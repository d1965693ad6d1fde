// The show's sky as a function of a world direction: blue-black at the zenith through indigo to a
// magenta glow and a thin cyan line on the horizon, a dark floor below, and a striped neon sun low
// in the -z direction. The sky pass draws it behind everything; metals, glass and streaks use it as
// the world they reflect or fade into, so every surface agrees with the backdrop. Cheap enough to
// call once per pixel. Include after common.glsl.

const vec3 kSkyZenith = vec3(0.002, 0.003, 0.014);
const vec3 kSkyIndigo = vec3(0.018, 0.012, 0.07);
const vec3 kSkyMagenta = vec3(0.9, 0.08, 0.55);
const vec3 kSkyCyan = vec3(0.15, 0.85, 1.0);
const vec3 kSkyFloor = vec3(0.004, 0.003, 0.012);
const vec3 kSunDirection = vec3(0.0, 0.1, -0.995);
const vec3 kSunTop = vec3(1.6, 1.0, 0.35);
const vec3 kSunBottom = vec3(1.4, 0.12, 0.6);
const float kSunRadius = 0.2; // radians
const float kSunReach = 0.9492; // cos(1.6 * kSunRadius): where the halo ends

const float kSunEdgeOuter = 0.9800666; // cos(kSunRadius)
const float kSunEdgeInner = 0.9812409; // cos(kSunRadius - 0.006): the disc's soft edge, as cosines

// `pulse` (0..1) brightens the horizon, e.g. on the beat. Written without branches: a software
// renderer evaluates both sides of a branch anyway, and outside the sun's reach its terms are 0.
vec3 neonSky(vec3 dir, float pulse) {
    float y = dir.y;
    bool above = y >= 0.0;
    float glow = exp(-abs(y) * (above ? 9.0 : 14.0));
    vec3 c = above ? mix(kSkyIndigo, kSkyZenith, smoothstep(0.0, 0.55, y)) + kSkyMagenta * (0.35 + 0.15 * pulse) * glow
                   : kSkyFloor + kSkyMagenta * 0.18 * glow;
    c += kSkyCyan * (0.9 + 0.6 * pulse) * exp(-abs(y) * 90.0);

    // The sun: a disc cut by horizontal gaps that widen towards its lower edge, in a halo that ends
    // at kSunReach. The edge is eased over the cosine of the angle to the centre, which is as good as
    // the angle over so thin a band.
    float towardsSun = dot(dir, kSunDirection);
    float height = (y - kSunDirection.y) / kSunRadius; // -1 bottom .. 1 top
    float stripe = step(0.95 - 0.5 * clamp(-height, 0.0, 1.0), fract(height * 5.0 + 0.25));
    float cut = height > 0.1 ? 1.0 : 1.0 - stripe;
    float disc = smoothstep(kSunEdgeOuter, kSunEdgeInner, towardsSun) * cut;
    float haloRamp = smoothstep(kSunReach, 0.998, towardsSun);
    float halo = 0.3 * haloRamp * haloRamp * haloRamp; // 0 at the reach
    vec3 sun = mix(kSunBottom, kSunTop, smoothstep(-1.0, 1.0, height));
    return mix(c, sun, disc * step(0.0, y + 0.02)) + kSkyMagenta * halo;
}
