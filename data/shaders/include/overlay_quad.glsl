// The vertex stage of an overlay: the "quad" mesh placed by "overlayTransform" (translation and
// scale in normalised device coordinates), and the fragment stage's matching input and output.
// Include after common.glsl; the including file samples "tex" and applies "overlayAlpha". A file
// that places the quad itself defines OVERLAY_OWN_VERTEX_STAGE first and writes the vertex main().

uniform mat4 overlayTransform;
uniform sampler2D tex;
uniform float overlayAlpha;

#ifdef VERTEX
layout(location = 0) in vec4 position;
layout(location = 3) in vec2 texCoord;
out vec2 uv;

#ifndef OVERLAY_OWN_VERTEX_STAGE
void main() {
    uv = texCoord;
    gl_Position = overlayTransform * vec4(position.xyz, 1.0);
}
#endif
#endif

#ifdef FRAGMENT
in vec2 uv;
layout(location = 0) out vec4 fragColor;
#endif
