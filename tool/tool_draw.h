// The developer tool's draw callback and its OpenGL objects: one program, one vertex array, one
// 1 MiB vertex buffer written as a ring, and the font texture. Nothing here begins an interface
// frame; the callback only draws what it is handed.
#pragma once

#include <epoxy/gl.h>

struct ImDrawData;
struct ImDrawVert;

namespace tool {

inline constexpr GLsizeiptr kVertexBufferBytes = 1 << 20;
inline constexpr int kVertexBytes = 20; // position, texture coordinate, packed colour

// Module state, one instance; readable by tests and the tool.
struct DrawState {
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLint textureLocation = -1;
    GLint orthoLocation = -1;
    GLint positionLocation = -1;
    GLint uvLocation = -1;
    GLint colourLocation = -1;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLsizeiptr bufferBytes = 0;
    GLintptr writeOffset = 0;
    GLuint fontTexture = 0;
};
const DrawState& drawState();

// Builds the program (status not queried: the sources are fixed), looks up its names and
// allocates the vertex buffer.
void makeDrawObjects();
// Uploads `width` x `height` RGBA pixels as the font texture, nearest filtering; returns its name.
GLuint makeFontTexture(const unsigned char* rgba, int width, int height);
// Deletes the vertex buffer and the vertex array.
void destroyDrawBuffers();

// Writes `count` vertices into the ring buffer and returns the byte offset they start at.
// One upload must be smaller than the whole buffer (52427 vertices fit, 52428 do not).
GLintptr uploadVertices(const ImDrawVert* vertices, int count);
// Draws the command lists with the display size the library is configured with.
void drawCommandLists(ImDrawData* data);

} // namespace tool
