// Title cards and picture copies: the texture over the placed quad, its alpha scaled by
// "overlayAlpha". "p_ovr_y_cut_size" (0 = whole image; its sign is ignored) cuts the card to a band
// around its middle: at 0.6 only the middle 40 % shows, at 1 nothing. The rows near the band's
// edges slide sideways in slices and the edges glow, so sweeping the value from 1 to 0 opens the
// card like a glitching letterbox. Nothing of the cut shows while the value is 0.
// The band is cut in the vertex stage by squeezing the quad, and everything that depends only on
// the cut is worked out per vertex: on a software renderer every instruction of the fragment stage
// runs for every pixel, the untaken side of a branch included, so a card with no cut costs only its
// texture read and a handful of multiplies.
#include "include/common.glsl"
#define OVERLAY_OWN_VERTEX_STAGE
#include "include/overlay_quad.glsl"

uniform float p_ovr_y_cut_size;
uniform float p_beat;

const float kSlices = 72.0;    // glitch slices over the card's height
const float kTearWidth = 0.08; // part of the card height next to each edge that tears
const float kMaxShift = 0.06;  // largest sideways slide, in card widths
const float kGlowWidth = 0.004;
const vec3 kEdgeColor = vec3(0.25, 0.95, 1.0);

#ifdef VERTEX
// The same for the whole quad: the slide of the widest tear and the strength of the edge glow (both
// 0 without a cut), the band's half height, and the tear pattern's seed, new four times a beat.
flat out vec4 cutShape;

void main() {
    float cut = min(abs(p_ovr_y_cut_size), 1.0);
    float keep = 1.0 - cut;
    uv = vec2(texCoord.x, 0.5 + (texCoord.y - 0.5) * keep);
    gl_Position = overlayTransform * vec4(position.x, position.y * keep, position.z, 1.0);
    float tick = floor(max(p_beat, 0.0) * 4.0);
    cutShape = vec4(2.0 * kMaxShift * cut, cut, 0.5 * keep, fract(tick * 0.38196601) * 997.0);
}
#endif

#ifdef FRAGMENT
flat in vec4 cutShape;

void main() {
    // How far inside the band, in card heights: 0 at its edges.
    float inside = cutShape.z - abs(uv.y - 0.5);
    float nearEdge = max(1.0 - inside * (1.0 / kTearWidth), 0.0);
    uint h = uint(floor(uv.y * kSlices) + cutShape.w) * 0x9E3779B1u;
    h ^= h >> 15u;
    float shift = (float(h >> 8u) * (1.0 / 16777216.0) - 0.5) * cutShape.x * nearEdge;
    vec4 c = textureLod(tex, vec2(uv.x + shift, uv.y), 0.0);
    float edgeGlow = max(1.0 - inside * (1.0 / kGlowWidth), 0.0) * cutShape.y;
    fragColor = vec4(c.rgb + kEdgeColor * edgeGlow, max(c.a, edgeGlow) * overlayAlpha);
}
#endif
