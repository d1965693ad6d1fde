// The metaball cube: five blobs melting into each other inside the unit cube of the "cube" mesh,
// found by sphere tracing along the ray through the fragment's point on the cube's front face
// (object space), only over the stretch that can meet a blob and not past where the ray leaves the
// cube, with a budget of 40 steps. The blobs are placed per vertex. A hit shows the logo
// picture of "colorbuffer" refracted through the blob (with a little colour fringing), the show's
// sky reflected on its skin and a neon rim; where the logo ("depthbuffer", same camera) is nearer
// than the blob, the blob gives way and the logo shows. The cube's edges glow faintly. The blobs
// drift with "p_time" and swell on the beat ("p_beat"). Tunables come from material "meatballs".
#include "include/common.glsl"
#include "include/neon_sky.glsl"

uniform float p_time;
uniform float p_beat;
uniform float blendRadius; // how far apart blobs start to melt together

const int kBalls = 5;

float beatPulse(float beat) {
    return exp(-5.0 * fract(max(beat, 0.0)));
}

#ifdef VERTEX
layout(location = 0) in vec4 position;
out vec3 vObjectPos;
flat out vec3 vObjectEye;
flat out vec4 vBall[kBalls]; // centre (object space) and radius
flat out float vPulse;
flat out float vHalfInverseBlend; // the smooth minimum's divisor, inverted once

uniform float ballRadius;
uniform float drift;
uniform float beatSwell;

// The blobs move with time alone, so every vertex places them alike and no fragment pays for it.
void placeBalls() {
    float t = p_time * drift;
    float swell = 1.0 + beatSwell * vPulse;
    for (int k = 0; k < kBalls; ++k) {
        float f = float(k);
        vec3 centre = 0.5 * vec3(sin(t * (0.7 + 0.13 * f) + f * 1.7), sin(t * (0.9 - 0.11 * f) + f * 2.9),
                                 cos(t * (0.6 + 0.17 * f) + f * 0.8));
        vBall[k] = vec4(centre, ballRadius * (0.7 + 0.12 * f) * swell);
    }
}

void main() {
    vObjectPos = position.xyz;
    vObjectEye = (modelViewInverseMatrix * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vPulse = beatPulse(p_beat);
    vHalfInverseBlend = 0.5 / blendRadius;
    placeBalls();
    gl_Position = modelViewProjectionMatrix * vec4(position.xyz, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 vObjectPos;
flat in vec3 vObjectEye;
flat in vec4 vBall[kBalls];
flat in float vPulse;
flat in float vHalfInverseBlend;
layout(location = 0) out vec4 fragColor;

uniform sampler2D colorbuffer;
uniform sampler2D depthbuffer;

uniform vec3 glassTint;
uniform vec3 rimColor;
uniform vec3 edgeColor;
uniform float refraction;   // picture offset per unit of normal, in screen fractions
uniform float fringe;       // extra offset of red and blue against green
uniform float edgeWidth;    // object units

const int kMaxSteps = 40;
const float kHitDistance = 0.002;

// The weight of `a` where the polynomial smooth minimum blends two distances over the blend radius.
float blendWeight(float a, float b) {
    return clamp(0.5 + (b - a) * vHalfInverseBlend, 0.0, 1.0);
}

float smoothMin(float a, float b) {
    float h = blendWeight(a, b);
    return mix(b, a, h) - blendRadius * h * (1.0 - h);
}

float field(vec3 p) {
    float d = length(p - vBall[0].xyz) - vBall[0].w;
    for (int k = 1; k < kBalls; ++k) d = smoothMin(d, length(p - vBall[k].xyz) - vBall[k].w);
    return d;
}

// The stretch of the ray that can meet a blob: each smooth minimum lowers the field by at most a
// quarter of the blend radius, so with five blobs the surface stays within one blend radius of some
// blob's sphere. Empty (x > y) where the ray passes all those spheres by.
vec2 blobSpan(vec3 ro, vec3 rd) {
    vec2 span = vec2(1e9, -1e9);
    for (int k = 0; k < kBalls; ++k) {
        vec3 oc = ro - vBall[k].xyz;
        float reach = vBall[k].w + blendRadius + kHitDistance;
        float b = dot(oc, rd);
        float disc = b * b - dot(oc, oc) + reach * reach;
        float halfChord = sqrt(max(disc, 0.0));
        span = disc > 0.0 ? vec2(min(span.x, -b - halfChord), max(span.y, -b + halfChord)) : span;
    }
    return span;
}

// The field's gradient in one pass: where the smooth minimum's weight h blends a and b, the terms of
// its derivative in h cancel, leaving mix(grad b, grad a, h).
vec3 fieldNormal(vec3 p) {
    vec3 towards = p - vBall[0].xyz;
    float distance = length(towards);
    float d = distance - vBall[0].w;
    vec3 gradient = towards / max(distance, 1e-6);
    for (int k = 1; k < kBalls; ++k) {
        towards = p - vBall[k].xyz;
        distance = length(towards);
        float b = distance - vBall[k].w;
        float h = blendWeight(d, b);
        gradient = mix(towards / max(distance, 1e-6), gradient, h);
        d = mix(b, d, h) - blendRadius * h * (1.0 - h);
    }
    return normalize(gradient);
}

// Distance along `rd` from `ro` (inside or on the cube) to where the ray leaves the cube.
float exitDistance(vec3 ro, vec3 rd) {
    vec3 inverse = 1.0 / rd;
    vec3 far = max((-1.0 - ro) * inverse, (1.0 - ro) * inverse);
    return min(min(far.x, far.y), far.z);
}

float windowDepth(vec3 objectPoint) {
    vec4 clip = modelViewProjectionMatrix * vec4(objectPoint, 1.0);
    return clip.z / clip.w * 0.5 + 0.5;
}

// 1 on the cube's edges (two coordinates at +-1), 0 away from them.
float edgeLine(vec3 p) {
    vec3 a = abs(p);
    float largest = max(max(a.x, a.y), a.z);
    float second = a.x + a.y + a.z - largest - min(min(a.x, a.y), a.z);
    float gap = 1.0 - second;
    return 1.0 - smoothstep(edgeWidth, edgeWidth + max(fwidth(gap), 1e-4), gap);
}

vec3 shadeBlob(vec3 p, vec2 screenUv) {
    vec3 n = normalize(normalMatrix * fieldNormal(p));
    vec3 v = normalize(-(modelViewMatrix * vec4(p, 1.0)).xyz);
    float facing = clamp(dot(n, v), 0.0, 1.0); // two unit vectors can dot to a hair above 1
    float grazing = 1.0 - facing, grazing2 = grazing * grazing;
    mat3 toWorld = mat3(viewInverseMatrix);
    float pulse = vPulse;

    // The logo picture bent by the blob's skin; the sky fills in where the picture is empty. Each
    // channel is mixed by its own sample's coverage (the picture's empty parts hold a colour that must
    // not leak into the fringes); explicit level 0 because this runs only where a blob was hit.
    vec2 offset = n.xy * refraction * (1.0 - 0.5 * facing);
    vec3 bent = normalize(toWorld * refract(-v, n, 0.75));
    vec3 sky = neonSky(bent, pulse);
    vec4 redSample = textureLod(colorbuffer, screenUv - offset * (1.0 + fringe), 0.0);
    vec4 greenSample = textureLod(colorbuffer, screenUv - offset, 0.0);
    vec4 blueSample = textureLod(colorbuffer, screenUv - offset * (1.0 - fringe), 0.0);
    vec3 behind = vec3(mix(sky.r, redSample.r, redSample.a), mix(sky.g, greenSample.g, greenSample.a),
                       mix(sky.b, blueSample.b, blueSample.a)) * glassTint;

    vec3 mirrored = neonSky(normalize(toWorld * reflect(-v, n)), pulse);
    float reflectance = 0.04 + 0.96 * (grazing2 * grazing2 * grazing);
    vec3 h = normalize(normalize(vec3(-0.4, 0.8, 0.45)) + v);
    // The highlight's power 120 by squaring (64 + 32 + 16 + 8): no logarithm per pixel.
    float nh = max(dot(n, h), 0.0);
    float nh2 = nh * nh, nh4 = nh2 * nh2, nh8 = nh4 * nh4, nh16 = nh8 * nh8, nh32 = nh16 * nh16;
    vec3 highlight = vec3(1.4, 1.3, 1.2) * (nh32 * nh32 * nh32 * nh16 * nh8) * 3.0;
    vec3 rim = rimColor * (grazing2 * grazing) * (1.0 + pulse);
    return mix(behind, mirrored * 1.6, reflectance) + highlight + rim;
}

void main() {
    vec2 screenUv = gl_FragCoord.xy / vec2(textureSize(colorbuffer, 0));
    // Same size as the target and read at texel centres: a plain fetch is the filtered read.
    float logoDepth = texelFetch(depthbuffer, ivec2(gl_FragCoord.xy), 0).r;
    float edge = edgeLine(vObjectPos); // before any branch: it takes screen-space derivatives
    vec3 ro = vObjectPos;
    vec3 rd = normalize(vObjectPos - vObjectEye);

    vec2 span = blobSpan(ro, rd);
    float tEnd = min(span.y, exitDistance(ro, rd));
    float t = max(span.x, 0.0);
    bool hit = false;
    // Whole blocks of rays that pass every blob by skip the march.
    for (int i = 0; i < kMaxSteps && t <= tEnd; ++i) {
        float d = field(ro + rd * t);
        if (d < kHitDistance) {
            hit = true;
            break;
        }
        t += d;
    }

    if (hit) {
        vec3 p = ro + rd * t;
        if (logoDepth >= windowDepth(p)) {
            fragColor = vec4(shadeBlob(p, screenUv), 1.0);
            return;
        }
    }
    // No blob here (or the logo is nearer): only the cube's edges, where the logo does not cover them.
    if (edge < 0.02 || logoDepth < gl_FragCoord.z) discard;
    fragColor = vec4(edgeColor * edge * (1.0 + 0.5 * vPulse), 1.0);
}
#endif
