// The combining pass: scene + bloom (three mip levels of the blurred buffer, from tight to wide)
// + the "glass" smear lighting up where the wide glow falls + a faint depth haze; then the vignette,
// exposure, a filmic curve to display values, a grade towards the show's palette (blue-black
// shadows, warm highlights) and a little film grain. Black stays black. Tunables come from material
// "postprocess"; "p_flash" and "p_fade" (0 when no track drives them) flash to white and fade to
// black. Every fetch names its mip level: cheaper on a software renderer than letting it choose.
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
uniform float bloomWidth;     // 0: the tight glow only, 1: mostly the wide one
uniform float glassStrength;
uniform float glassScale;     // glass tiles per frame height
uniform float hazeStrength;
uniform vec3 hazeColor;
uniform vec2 hazeRange;       // eye distances where the haze starts and where it is complete
uniform vec2 depthClip;       // near and far plane the depth is linearised with
uniform float saturation;
uniform vec3 shadowTint;
uniform vec3 highlightTint;
uniform float vignetteStrength;
uniform float grainAmount;

float eyeDistance(float depth) {
    float n = depthClip.x, f = depthClip.y;
    return n * f / (f - depth * (f - n));
}

// Geometry fades a little into the haze with distance; the cleared background (depth 1) and
// whatever was drawn without depth keep their colour.
vec3 applyHaze(vec3 c) {
    float depth = texelFetch(depthbuffer, ivec2(gl_FragCoord.xy), 0).r;
    float amount = hazeStrength * smoothstep(hazeRange.x, hazeRange.y, eyeDistance(min(depth, 0.9999))) *
                   step(depth, 0.99999);
    return mix(c, hazeColor * (luminance(c) + 0.02), amount);
}

vec3 grade(vec3 c) {
    float l = luminance(c);
    c = mix(vec3(l), c, saturation);
    return c * mix(shadowTint, highlightTint, smoothstep(0.05, 0.7, l));
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec3 scene = applyHaze(texelFetch(colorbuffer, pixel, 0).rgb);
    vec3 tight = textureLod(bloombuffer, uv, 0.0).rgb;
    vec3 wide = textureLod(bloombuffer, uv, 2.0).rgb * 0.6 + textureLod(bloombuffer, uv, 4.0).rgb * 0.4;
    // The screen textures are smooth or static enough to read unfiltered, which costs a quarter.
    ivec2 glassSize = textureSize(glassTex, 0);
    vec2 frame = vec2(textureSize(colorbuffer, 0));
    ivec2 glassTexel = ivec2(uv * vec2(frame.x / frame.y, 1.0) * glassScale * vec2(glassSize)) % glassSize;
    float glass = texelFetch(glassTex, glassTexel, 0).r;
    ivec2 vignetteSize = textureSize(vingette, 0);
    float vignette = texelFetch(vingette, min(ivec2(uv * vec2(vignetteSize)), vignetteSize - 1), 0).r;

    vec3 c = scene + mix(tight, wide, bloomWidth) * bloomStrength + wide * glass * glassStrength;
    c *= mix(1.0, vignette, vignetteStrength);
    c = clamp(grade(filmicToDisplay(c * exposure)), 0.0, 1.0);

    // Grain lives in the mid-tones (none on black, little on white) and changes every 1/60 s.
    float l = luminance(c);
    float noise = hashPixel(uvec2(pixel), uint(max(p_time, 0.0) * 60.0)) - 0.5;
    c += noise * grainAmount * sqrt(l) * (1.0 - l);

    c = mix(c, vec3(1.0), clamp(p_flash, 0.0, 1.0)) * (1.0 - clamp(p_fade, 0.0, 1.0));
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0); // opaque: the pass is drawn with blending on
}
#endif
