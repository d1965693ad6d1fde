// Title cards while "p_ovr_y_cut_size" is 0: the texture over the placed quad, its alpha scaled by
// "overlayAlpha", the same pixels "overlay" gives with no cut. Without the cut's tear and edge glow
// the fragment stage is one texture read, which a software renderer pays for every covered pixel.
#include "include/common.glsl"
#include "include/overlay_quad.glsl"

#ifdef FRAGMENT
void main() {
    vec4 c = textureLod(tex, uv, 0.0);
    fragColor = vec4(c.rgb, c.a * overlayAlpha);
}
#endif
