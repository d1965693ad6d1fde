// Declarations every program of the demo shares. The renderer binds "TransformMatrices" at binding
// point 0 and "LightArray" at 1 and sets the screen size after each link; scene programs also get
// the camera. Members nobody reads are optimised away, so including this costs nothing.

// 640 bytes, std140, filled before every draw. Column-major like everything the renderer uploads.
layout(std140) uniform TransformMatrices {
    mat4 viewMatrix;
    mat4 viewInverseMatrix;
    mat4 projectionMatrix;
    mat4 projectionInverseMatrix;
    mat4 viewProjectionMatrix;
    mat4 modelViewProjectionMatrix;
    mat4 modelViewMatrix;
    mat4 modelMatrix;
    mat3 normalMatrix; // three 16-byte columns
    vec4 transformPadding;
    mat4 modelViewInverseMatrix;
};

// 192 bytes reserved for lights; bound but never written, so nothing may read it.
layout(std140) uniform LightArray {
    vec4 lightData[12];
};

// "screen.size.x" and "screen.size.y": the window size in pixels.
struct ScreenSizeUniform {
    float x;
    float y;
};
struct ScreenUniform {
    ScreenSizeUniform size;
};
uniform ScreenUniform screen;

// "scenecam.*": set on scene programs. `aspect` holds the height in pixels, not a ratio.
struct SceneCameraUniform {
    vec3 pos;
    vec3 dir;
    float aspect;
    float near;
    float far;
};
uniform SceneCameraUniform scenecam;

const float PI = 3.14159265358979;
