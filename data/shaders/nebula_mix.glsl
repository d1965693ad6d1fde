// The nebula layers of a scene, drawn into their own smaller target, added to the full-size picture
// with one filtered read: the gas is soft enough that the smaller target only shows as a slight
// softening at the edges of what hides it.
#include "include/common.glsl"
#include "include/fullscreen.glsl"

#ifdef FRAGMENT
uniform sampler2D layers;

void main() {
    fragColor = vec4(texture(layers, uv).rgb, 1.0); // drawn with additive blending
}
#endif
