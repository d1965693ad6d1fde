// The glow of the finished picture, worked out once at a quarter of the frame size (the size of mip
// level 1 of the blurred half-size buffer) instead of once per window pixel: a tight glow (level 1)
// and a wide one (level 4), each brightened where the "glass" smear lies over it. The combining pass
// "post" adds this with one filtered read. The glass is read filtered at this size, so its smear is
// the soft one of the texture's smaller levels. Together the two glows give about the profile of
// levels 0, 2 and 4 at 0.36, 0.26 and 0.18, and the glass lights up where a 0.6 : 0.4 mix of levels 2
// and 4 falls, at strength 0.6.
#include "include/common.glsl"
#include "include/fullscreen.glsl"

#ifdef FRAGMENT
uniform sampler2D bloombuffer;
uniform sampler2D glassTex;

const float kTightBloom = 0.513;
const float kWideBloom = 0.279;
const float kTightGlass = 0.6 * 0.387;
const float kWideGlass = 0.6 * 0.602;
const float kGlassTilesPerHeight = 1.0;

void main() {
    // This target has level 1's size, so each pixel is one of its texels.
    vec3 tight = texelFetch(bloombuffer, ivec2(gl_FragCoord.xy), 1).rgb;
    vec3 wide = textureLod(bloombuffer, uv, 4.0).rgb;
    // The glass tiles over the frame height.
    vec2 size = vec2(textureSize(bloombuffer, 1));
    float glass = texture(glassTex, uv * vec2(size.x / size.y, 1.0) * kGlassTilesPerHeight).r;
    vec3 glow = tight * (kTightBloom + glass * kTightGlass) + wide * (kWideBloom + glass * kWideGlass);
    fragColor = vec4(glow, 1.0); // opaque: the pass replaces the target
}
#endif
