// Title cards and picture copies: the texture over the placed quad, its alpha scaled by
// "overlayAlpha". "p_ovr_y_cut_size" (0 = whole image; its sign is ignored) cuts the card to a band
// around its middle: at 0.6 only the middle 40 % shows, at 1 nothing. The rows near the band's
// edges slide sideways in slices and the edges glow, so sweeping the value from 1 to 0 opens the
// card like a glitching letterbox. Nothing of the cut shows while the value is 0.
#include "include/common.glsl"
#include "include/overlay_quad.glsl"
#include "include/color.glsl"

uniform float p_ovr_y_cut_size;
uniform float p_beat;

#ifdef FRAGMENT
const float kSlices = 72.0;       // glitch slices over the card's height
const float kTearWidth = 0.08;    // part of the card height next to each edge that tears
const float kMaxShift = 0.06;     // largest sideways slide, in card widths
const vec3 kEdgeColor = vec3(0.25, 0.95, 1.0);

void main() {
    float cut = clamp(abs(p_ovr_y_cut_size), 0.0, 1.0);
    vec2 st = uv;
    float edgeGlow = 0.0;
    if (cut > 0.0) {
        float halfBand = 0.5 * (1.0 - cut);
        float fromCentre = abs(st.y - 0.5);
        if (fromCentre > halfBand) discard;
        // Slices near the edges slide by a random amount that changes four times a beat.
        float nearEdge = 1.0 - smoothstep(0.0, kTearWidth, halfBand - fromCentre);
        uint slice = uint(floor(st.y * kSlices));
        uint tick = uint(floor(max(p_beat, 0.0) * 4.0));
        float shift = (hash3(uvec3(slice, tick, 7u)) - 0.5) * 2.0 * kMaxShift;
        st.x += shift * nearEdge * cut;
        edgeGlow = (1.0 - smoothstep(0.0, 0.004, halfBand - fromCentre)) * cut;
    }
    vec4 c = texture(tex, st);
    c.rgb += kEdgeColor * edgeGlow;
    c.a = max(c.a, edgeGlow);
    fragColor = vec4(c.rgb, c.a * overlayAlpha);
}
#endif
