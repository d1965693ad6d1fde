// Scene "final"'s two picture layers in one pass: "bigbg" laid over the frame's black with alpha
// "overlayAlpha", then "bigbg2" added with the same alpha, each placed like an overlay (see
// "overlay"). Over black that sum is the whole result, so the pass writes it without blending and
// reads each picture once, where drawing the layers one by one blends the full frame twice.
// Layer k's texture coordinate at a pixel is uv * place.x + place.yz for backPlace and frontPlace;
// outside 0..1 the layer's quad does not reach the pixel and it adds nothing.
#include "include/common.glsl"
#include "include/fullscreen.glsl"

#ifdef FRAGMENT
uniform sampler2D backTex;
uniform sampler2D frontTex;
uniform vec4 backPlace;
uniform vec4 frontPlace;
uniform float overlayAlpha;

// The layer's colour weighted by its alpha, 0 outside its quad.
vec3 layer(sampler2D tex, vec4 place) {
    vec2 at = uv * place.x + place.yz;
    vec2 inside = step(0.0, at) * step(at, vec2(1.0));
    vec4 c = textureLod(tex, at, 0.0);
    return c.rgb * (c.a * overlayAlpha * inside.x * inside.y);
}

void main() {
    fragColor = vec4(layer(backTex, backPlace) + layer(frontTex, frontPlace), 1.0);
}
#endif
