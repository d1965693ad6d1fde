// Picture copies with their hue turned: the texture over the placed quad, its hue rotated about the
// grey axis by "overlayHue" full turns (0.5 swaps cyan and red), its alpha scaled by "overlayAlpha".
// Greys keep their value, so echoes of a tinted picture change colour but not brightness.
// The rotation is the same for the whole quad, so the vertex stage works out its three distinct
// entries (a rotation about the grey axis is a circulant matrix) and the fragment stage only
// multiplies: a software renderer would otherwise take a sine and a cosine for every pixel.
#include "include/common.glsl"
#define OVERLAY_OWN_VERTEX_STAGE
#include "include/overlay_quad.glsl"
#include "include/color.glsl"

uniform float overlayHue;

#ifdef VERTEX
flat out vec3 hueTurn;

void main() {
    uv = texCoord;
    gl_Position = overlayTransform * vec4(position.xyz, 1.0);
    // The first column of rotateHue's matrix; every other entry repeats one of these three.
    hueTurn = rotateHue(vec3(1.0, 0.0, 0.0), overlayHue);
}
#endif

#ifdef FRAGMENT
flat in vec3 hueTurn;

void main() {
    vec4 c = textureLod(tex, uv, 0.0);
    vec3 turned = hueTurn.x * c.rgb + hueTurn.y * c.brg + hueTurn.z * c.gbr;
    fragColor = vec4(max(turned, 0.0), c.a * overlayAlpha);
}
#endif
