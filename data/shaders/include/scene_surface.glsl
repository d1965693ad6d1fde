// The vertex stage shared by the scene programs that draw models: position, colour, normal and
// texture coordinates (locations 0 to 3) placed by the "TransformMatrices" block, handed on in view
// space (where the eye sits at the origin) and in world space. Include after common.glsl; the
// including file writes the fragment stage's main(). Attributes a mesh lacks read as (0, 0, 0, 1).

// A beat pulse: 1 on the beat, decaying to 0 before the next. The same over a whole draw, so a program
// that can works it out per vertex and hands it on flat.
float beatPulse(float beat) {
    return exp(-5.0 * fract(max(beat, 0.0)));
}

#ifdef VERTEX
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec2 texCoord;

out vec3 vViewPos;
out vec3 vViewNormal;
out vec3 vWorldPos;
out vec4 vColor;
out vec2 vUv;

// A file that hands more to its fragment stage defines SURFACE_MORE_OUTPUTS first and writes
// `void surfaceMoreOutputs()`, called at the end of main() with every output above written.
#ifdef SURFACE_MORE_OUTPUTS
void surfaceMoreOutputs();
#else
void surfaceMoreOutputs() {}
#endif

void main() {
    vec4 viewPos = modelViewMatrix * vec4(position.xyz, 1.0);
    vViewPos = viewPos.xyz;
    vViewNormal = normalMatrix * normal;
    vWorldPos = (modelMatrix * vec4(position.xyz, 1.0)).xyz;
    vColor = color;
    vUv = texCoord;
    gl_Position = projectionMatrix * viewPos;
    surfaceMoreOutputs();
}
#endif

#ifdef FRAGMENT
in vec3 vViewPos;
in vec3 vViewNormal;
in vec3 vWorldPos;
in vec4 vColor;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;

// The unit normal facing the eye (two-sided surfaces show their back faces too) and the unit
// direction from the surface to the eye.
vec3 viewNormal() {
    vec3 n = normalize(vViewNormal);
    return gl_FrontFacing ? n : -n;
}

vec3 toEye() {
    return normalize(-vViewPos);
}

// Schlick's approximation: reflectance from `f0` head-on towards 1 at grazing angles.
vec3 fresnel(vec3 f0, float cosTheta) {
    float m = 1.0 - clamp(cosTheta, 0.0, 1.0);
    float m2 = m * m;
    return f0 + (1.0 - f0) * (m2 * m2 * m);
}

#endif
