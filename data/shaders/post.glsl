// The combining pass: scene + bloom (several mip levels of the blurred buffer for a wide glow, with
// the "glass" smear lighting up where the glow is strong) + a faint depth haze, then exposure, the
// filmic curve, a grade towards the show's palette (blue-black shadows, warm highlights), the
// vignette and a little film grain. Black stays black. Tunables come from material "postprocess";
// "p_flash" and "p_fade" (0 when no track drives them) flash to white and fade to black.
#include "include/common.glsl"
#include "include/fullscreen.glsl"
#include "include/color.glsl"

#ifdef FRAGMENT
uniform sampler2D colorbuffer;
uniform sampler2D bloombuffer;
uniform sampler2D depthbuffer;
uniform sampler2D glassTex;
uniform sampler2D vingette;

uniform float p_time;
uniform float p_flash;
uniform float p_fade;

uniform float exposure;
uniform float bloomStrength;
uniform float bloomWidth;     // 0: tight glow only, 1: mostly the wide levels
uniform float glassStrength;
uniform float glassScale;     // glass tiles per frame height
uniform float hazeStrength;
uniform vec3 hazeColor;
uniform vec2 hazeRange;       // eye distances where the haze starts and is complete
uniform vec2 depthClip;       // near and far plane the depth is linearised with
uniform float saturation;
uniform vec3 shadowTint;
uniform vec3 highlightTint;
uniform float vignetteStrength;
uniform float grainAmount;

vec3 sampleBloom(out vec3 wide) {
    vec3 tight = textureLod(bloombuffer, uv, 0.0).rgb * 0.5 + textureLod(bloombuffer, uv, 1.0).rgb * 0.5;
    wide = textureLod(bloombuffer, uv, 2.5).rgb * 0.4 + textureLod(bloombuffer, uv, 4.0).rgb * 0.35 +
           textureLod(bloombuffer, uv, 5.5).rgb * 0.25;
    return mix(tight, wide, bloomWidth);
}

float eyeDistance(float depth) {
    float n = depthClip.x, f = depthClip.y;
    return n * f / (f - depth * (f - n));
}

// Geometry fades a little into the haze colour with distance; the cleared background (depth 1)
// and anything drawn without depth is left alone.
vec3 applyHaze(vec3 c) {
    float depth = texture(depthbuffer, uv).r;
    if (depth >= 1.0) return c;
    float amount = hazeStrength * smoothstep(hazeRange.x, hazeRange.y, eyeDistance(depth));
    return mix(c, hazeColor * luminance(c) + hazeColor * 0.02, amount);
}

vec3 grade(vec3 c) {
    float l = luminance(c);
    c = mix(vec3(l), c, saturation);
    return c * mix(shadowTint, highlightTint, smoothstep(0.05, 0.7, l));
}

void main() {
    vec3 scene = applyHaze(texture(colorbuffer, uv).rgb);
    vec3 wide;
    vec3 bloom = sampleBloom(wide);
    vec2 size = vec2(textureSize(colorbuffer, 0));
    float glass = texture(glassTex, uv * vec2(size.x / size.y, 1.0) * glassScale).r;

    vec3 c = scene + bloom * bloomStrength + wide * glass * glassStrength;
    c *= mix(1.0, texture(vingette, uv).r, vignetteStrength);
    c = filmicToneMap(c * exposure);
    c = clamp(grade(c), 0.0, 1.0);

    // Grain lives in the mid-tones (none on black, little on white), new every 1/60 s.
    float l = luminance(c);
    uvec3 seed = uvec3(uvec2(gl_FragCoord.xy), uint(max(p_time, 0.0) * 60.0));
    c += (hash3(seed) - 0.5) * grainAmount * sqrt(l) * (1.0 - l);

    c = encodeSrgb(clamp(c, 0.0, 1.0));
    c = mix(c, vec3(1.0), clamp(p_flash, 0.0, 1.0)) * (1.0 - clamp(p_fade, 0.0, 1.0));
    fragColor = vec4(c, 1.0); // opaque: the pass is drawn with blending on
}
#endif
