// The combining pass: scene + glow (both glow widths and the "glass" smear, combined by "glow_mix"
// at a quarter of the frame size and read here with one filtered read); then the vignette,
// exposure, a filmic curve to display values, a grade towards the show's palette (blue-black
// shadows, warm highlights) and a little film grain. Black stays black. "p_flash" and "p_fade"
// (0 when no track drives them) flash to white and fade to black.
// Written for a software renderer, where every instruction runs for every pixel: the look is tuned
// with the constants below, not with material "postprocess" (a uniform read costs as much as
// several multiplies there); reads that need no filtering are plain texel reads; the vignette is
// worked out, not read: the curve of texture "vinjetti" (tools/images/screen_textures.py) within
// 1.5 %. The depth buffer is not read.
#include "include/common.glsl"
#include "include/fullscreen.glsl"
#include "include/color.glsl"

#ifdef FRAGMENT
uniform sampler2D colorbuffer;
uniform sampler2D glowbuffer;

uniform float p_time;
uniform float p_flash;
uniform float p_fade;

const float kExposure = 1.15;
const float kVignetteStrength = 0.8;
const float kSaturation = 1.1;
const vec3 kShadowTint = vec3(0.88, 0.95, 1.18);
const vec3 kHighlightTint = vec3(1.06, 1.0, 0.9);
const float kGrainAmount = 0.08;

// The vignette texture's curve: 1 - 0.65 * smoothstep(0.3, 1.3, r)^1.3 with r the 2.5-norm of the
// frame position (-1..1 each way), fitted as a smoothstep of a rounded square.
float vignette(vec2 at) {
    vec2 q = at * 2.0 - 1.0;
    q *= q;
    float falloff = smoothstep(0.0358, 1.4507, q.x + q.y - 0.547 * q.x * q.y);
    return 1.0 - kVignetteStrength * 0.638 * falloff;
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    // The frame position from the pixel, not from the interpolated "uv": the window and a framebuffer
    // may interpolate it a rounding apart, and the picture must not depend on where it is drawn.
    vec2 at = gl_FragCoord.xy / vec2(textureSize(colorbuffer, 0));
    vec3 c = texelFetch(colorbuffer, pixel, 0).rgb;
    c += textureLod(glowbuffer, at, 0.0).rgb;
    c = filmicToDisplay(c * (kExposure * vignette(at)));
    float l = luminance(c);
    c = mix(vec3(l), c, kSaturation) * mix(kShadowTint, kHighlightTint, smoothstep(0.05, 0.7, l));

    // Grain lives in the mid-tones (none on black, little on white) and changes every 1/60 s.
    float noise = hashPixel(uvec2(pixel), uint(max(p_time, 0.0) * 60.0)) - 0.5;
    c += noise * kGrainAmount * sqrt(l) * (1.0 - l);

    // Flash towards white, then fade towards black.
    float flash = clamp(p_flash, 0.0, 1.0), keep = 1.0 - clamp(p_fade, 0.0, 1.0);
    c = c * ((1.0 - flash) * keep) + flash * keep;
    // Rounded to the post framebuffer's 10 bits here, so the picture is the same whether it goes
    // there or straight into the window.
    c = floor(clamp(c, 0.0, 1.0) * 1023.0 + 0.5) / 1023.0;
    fragColor = vec4(c, 1.0); // opaque: the pass replaces the target
}
#endif
