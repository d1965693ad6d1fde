// The firefly swarm over the tree: 10000 point sprites in one draw, one vertex per firefly (drawn
// through the "quad_bunch" mesh's vertex array, whose data it does not read). A point costs the
// software renderer a quarter of a quad's vertex work and one rectangle instead of two triangles.
// A hash of the vertex index gives each firefly an orbit round a point ahead of the camera (radius,
// speed, height, wobble), a flutter and a tint. "p_time" moves them, "p_beat" sends a flash up
// through the swarm on every beat. The sprite is texture "bugs" on unit 5 ("tex"): its size picks
// the mip level, and the light that level adds is drawn without a texture read, as a sharp and a
// wide round glow fitted to it (10000 sprites pay a texture read in every covered pixel). Drawn
// without a material and with the view the tree's last draw left, so every constant lives here.
// A point hands its fragments one flat vec4 (its light's centre, its mip level, its glow and tint):
// the software renderer sets up every value a point passes on, for each of the 10000, so the
// fragment stage looks the level's fitted light up itself.
#include "include/common.glsl"
#include "include/color.glsl"

uniform float p_time;
uniform float p_beat;
uniform sampler2D tex;

const float kCentreAhead = 11.0; // the swarm circles a point this far in front of the eye
const float kInnerRadius = 1.5;
const float kOuterRadius = 7.0;
const float kLowest = -4.0;
const float kHighest = 4.5;
const float kSpriteHalfSize = 0.07; // world units
const float kMaxHalfPixels = 10.0;  // near the eye they stop growing, which also bounds the fill cost
// Only the middle of the sprite square is drawn: the ring outside holds nothing above 5 % opacity
// (tools/images/bugs.py fades the halo out towards the square's edge), yet it is over a third of
// the square, which 10000 sprites pay for in fill. The kept part keeps its size and texture mapping.
const float kDrawnPart = 0.8;

// What each mip level of "bugs" adds, from level 2 (16x16, the largest a sprite reads) to the 1x1
// level: the centre of its light in texture coordinates, the colours of a sharp and a wide glow
// round it, and their falloffs (1/width^2). The fit keeps each level's total colour.
// Fitted by tools/images/bugs_profile.py, mip levels 2 to 6.
const vec2 kSpriteCentre[5] = vec2[](
    vec2(0.5000, 0.4709),
    vec2(0.5000, 0.4725),
    vec2(0.5000, 0.4763),
    vec2(0.5000, 0.4768),
    vec2(0.5000, 0.5000));
const vec3 kSpriteSharpColour[5] = vec3[](
    vec3(0.7051, 0.3028, 0.0613),
    vec3(0.4576, 0.1660, 0.0315),
    vec3(0.0983, 0.0190, 0.0122),
    vec3(0.0000, 0.0000, 0.0000),
    vec3(0.0000, 0.0000, 0.0000));
const vec3 kSpriteWideColour[5] = vec3[](
    vec3(0.0981, 0.4296, 0.1602),
    vec3(0.0952, 0.4511, 0.1621),
    vec3(0.1014, 0.3672, 0.1247),
    vec3(0.0288, 0.0892, 0.0295),
    vec3(0.0283, 0.0885, 0.0294));
const vec2 kSpriteWidths[5] = vec2[](
    vec2(69.4444, 16.0000),
    vec2(51.0204, 16.0000),
    vec2(25.0000, 11.1111),
    vec2(2500.0000, 0.3265),
    vec2(2500.0000, 0.2500));

// Tints: most fireflies are amber, the rest cyan; the sign of the glow handed on tells them apart.
const vec3 kAmber = vec3(1.0, 0.7, 0.35);
const vec3 kCyan = vec3(0.4, 0.9, 1.0);

#ifdef VERTEX
// xy: the centre of the light off the sprite's middle, z: the mip level (0 to 4, from level 2 of
// "bugs"), w: the glow, negative for a cyan firefly.
flat out vec4 vSprite;

float bugHash(uint k, uint salt) {
    return hash3(uvec3(k, salt, 0x9e3779b9u));
}

void main() {
    uint k = uint(gl_VertexID);
    float time = p_time;

    // Inner fireflies circle faster; one in five goes the other way round.
    float radius = mix(kInnerRadius, kOuterRadius, sqrt(bugHash(k, 1u)));
    float direction = bugHash(k, 2u) < 0.2 ? -1.0 : 1.0;
    float speed = (0.08 + 0.25 * bugHash(k, 3u)) * sqrt(kOuterRadius / radius) * direction;
    float angle = bugHash(k, 4u) * 2.0 * PI + time * speed;
    float height = mix(kLowest, kHighest, bugHash(k, 5u));
    float wobblePhase = bugHash(k, 6u) * 2.0 * PI;
    height += 0.6 * sin(time * (0.7 + bugHash(k, 7u)) + wobblePhase);

    // On the beat the swarm breathes out a little and a flash climbs through it from below.
    float beat = max(p_beat, 0.0);
    float flash = exp(-4.0 * fract(beat - (height - kLowest) * 0.03));
    radius *= 1.0 + 0.05 * exp(-5.0 * fract(beat));

    // The view is whatever the tree drew last with, so the swarm centres itself where that camera
    // looks; the orbits stay upright in the world.
    vec3 eye = viewInverseMatrix[3].xyz;
    vec3 forward = -viewInverseMatrix[2].xyz;
    vec3 centre = eye + forward * kCentreAhead;
    vec3 world = centre + vec3(cos(angle) * radius, height, sin(angle) * radius);
    world += 0.25 * vec3(sin(time * 1.3 + wobblePhase * 3.0), 0.0, cos(time * 1.1 + wobblePhase * 5.0));
    vec4 viewPos = viewMatrix * vec4(world, 1.0);

    float depth = max(-viewPos.z, 0.05);
    float halfPixels = kSpriteHalfSize * projectionMatrix[1][1] * 0.5 * screen.size.y / depth;
    // The sprite's size on screen is known here, so each firefly takes the one mip level that fits it.
    float spritePixels = 2.0 * min(halfPixels, kMaxHalfPixels);
    float lod = round(log2(float(textureSize(tex, 0).x) / max(spritePixels, 1e-4)));
    int level = int(clamp(lod, 2.0, 6.0)) - 2;

    // The sprite flutters about its own centre: its light is round, so only the centre turns.
    float turn = wobblePhase + 0.5 * sin(time * 9.0 + wobblePhase * 7.0);
    mat2 flutter = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
    gl_Position = projectionMatrix * viewPos;
    gl_PointSize = spritePixels * kDrawnPart;

    float glow = (0.35 + 2.2 * flash) * (bugHash(k, 8u) < 0.85 ? 1.0 : -1.0);
    vSprite = vec4(flutter * (kSpriteCentre[level] - 0.5), float(level), glow);
}
#endif

#ifdef FRAGMENT
flat in vec4 vSprite;
layout(location = 0) out vec4 fragColor;

// The level's row of a table, chosen by comparisons: indexed by a value that is not a constant, the
// table would be read through memory in every pixel.
#define LEVEL_ROW(t, l) (l < 0.5 ? t[0] : l < 1.5 ? t[1] : l < 2.5 ? t[2] : l < 3.5 ? t[3] : t[4])

// Alpha 1: the additive blending then adds exactly the fitted light (the texture's colour times its
// alpha).
void main() {
    float level = vSprite.z;
    vec3 glow = (vSprite.w > 0.0 ? kAmber : kCyan) * abs(vSprite.w);
    vec3 sharp = LEVEL_ROW(kSpriteSharpColour, level) * glow;
    vec3 wide = LEVEL_ROW(kSpriteWideColour, level) * glow;
    vec2 falloff = LEVEL_ROW(kSpriteWidths, level);
    // Point coordinates run down the picture; the sprite's run up.
    vec2 d = (vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y) - 0.5) * kDrawnPart - vSprite.xy;
    float r2 = dot(d, d);
    fragColor = vec4(sharp * exp(-r2 * falloff.x) + wide * exp(-r2 * falloff.y), 1.0);
}
#endif
