// The vertex stage of a full-screen pass over the "quad" mesh (positions -1..1 at location 0,
// texture coordinates at location 3), and the fragment stage's matching input and output.
// Include after common.glsl; the including file writes the fragment stage's main().

#ifdef VERTEX
layout(location = 0) in vec4 position;
layout(location = 3) in vec2 texCoord;
out vec2 uv;

void main() {
    uv = texCoord;
    gl_Position = vec4(position.xy, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 uv;
layout(location = 0) out vec4 fragColor;
#endif
