// The firefly swarm over the tree: 10000 quads of the "quad_bunch" mesh in one draw. Every vertex
// carries its quad's index in the colour's alpha; a hash of it gives each firefly an orbit round a
// point ahead of the camera (radius, speed, height, wobble), a flutter and a tint. "p_time" moves
// them, "p_beat" sends a flash up through the swarm on every beat. The sprite is texture "bugs" on
// unit 5 ("tex"). Drawn without a material and with the view the tree's last draw left, so every
// constant lives here.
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

#ifdef VERTEX
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
layout(location = 3) in vec2 texCoord;

out vec2 vUv;
out vec3 vGlow;
flat out float vLod;

float bugHash(uint k, uint salt) {
    return hash3(uvec3(k, salt, 0x9e3779b9u));
}

void main() {
    uint k = uint(color.a + 0.5);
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
    float halfSize = kSpriteHalfSize * min(1.0, kMaxHalfPixels / max(halfPixels, 1e-4));
    // The sprite's size on screen is known here, so each firefly reads the one mip level that fits it:
    // half the texel reads of the blend between two levels a per-pixel choice would make.
    float spritePixels = 2.0 * min(halfPixels, kMaxHalfPixels);
    vLod = max(round(log2(float(textureSize(tex, 0).x) / max(spritePixels, 1e-4))), 0.0);

    // The sprite flutters about its own centre.
    float turn = wobblePhase + 0.5 * sin(time * 9.0 + wobblePhase * 7.0);
    mat2 flutter = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
    viewPos.xy += flutter * position.xy * (halfSize * kDrawnPart);
    gl_Position = projectionMatrix * viewPos;

    vec3 tint = bugHash(k, 8u) < 0.85 ? vec3(1.0, 0.7, 0.35) : vec3(0.4, 0.9, 1.0);
    vUv = 0.5 + (texCoord - 0.5) * kDrawnPart;
    vGlow = tint * (0.35 + 2.2 * flash);
}
#endif

#ifdef FRAGMENT
in vec2 vUv;
in vec3 vGlow;
flat in float vLod;
layout(location = 0) out vec4 fragColor;

void main() {
    vec4 sprite = textureLod(tex, vUv, vLod);
    fragColor = vec4(sprite.rgb * vGlow, sprite.a);
}
#endif
