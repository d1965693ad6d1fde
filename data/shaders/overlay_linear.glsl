// A picture's level 0 as it reads once decoded: every texel of "tex" written to the pixel over it,
// sRGB texels already turned to linear values. Drawn into a target of the picture's size, it makes
// the copy overlays sample in place of an sRGB picture, whose every filtered read decodes four texels.
#include "include/common.glsl"
#include "include/fullscreen.glsl"

#ifdef FRAGMENT
uniform sampler2D tex;

void main() {
    fragColor = texelFetch(tex, ivec2(gl_FragCoord.xy), 0);
}
#endif
