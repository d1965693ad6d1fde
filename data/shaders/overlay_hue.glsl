// Picture copies with their hue turned: the texture over the placed quad, its hue rotated about the
// grey axis by "overlayHue" full turns (0.5 swaps cyan and red), its alpha scaled by "overlayAlpha".
// Greys keep their value, so echoes of a tinted picture change colour but not brightness.
#include "include/common.glsl"
#include "include/overlay_quad.glsl"
#include "include/color.glsl"

uniform float overlayHue;

#ifdef FRAGMENT
void main() {
    vec4 c = texture(tex, uv);
    fragColor = vec4(max(rotateHue(c.rgb, overlayHue), 0.0), c.a * overlayAlpha);
}
#endif
