// The developer tool's draw callback: an orthographic pass of textured, coloured triangles with one
// scissor box per command, streamed through a ring buffer that is orphaned when it wraps.
// Indexed command lists are expanded to plain triangles, so every command is a run of vertices.
#include "tool/tool_draw.h"

#include "app/logger.h"

#include <cstring>
#include <imgui.h>
#include <vector>

namespace tool {
namespace {

// The attribute and uniform names are looked up as strings in makeDrawObjects, so a rename here
// has to be made there too.
const char* const kVertexSource = "#version 330\n"
                                  "uniform mat4 ortho;\n"
                                  "in vec2 Position;\n"
                                  "in vec2 UV;\n"
                                  "in vec4 Colour;\n"
                                  "out vec2 Frag_UV;\n"
                                  "out vec4 Frag_Colour;\n"
                                  "void main()\n"
                                  "{\n"
                                  " Frag_UV = UV;\n"
                                  " Frag_Colour = Colour;\n"
                                  "\n"
                                  " gl_Position = ortho*vec4(Position.xy,0,1);\n"
                                  "}\n";

// The texel multiplies the vertex colour, so a white opaque texel gives a plainly coloured
// triangle.
const char* const kFragmentSource = "#version 330\n"
                                    "uniform sampler2D Texture;\n"
                                    "in vec2 Frag_UV;\n"
                                    "in vec4 Frag_Colour;\n"
                                    "out vec4 FragColor;\n"
                                    "void main()\n"
                                    "{\n"
                                    " FragColor = Frag_Colour * texture(Texture, Frag_UV.st);\n"
                                    "}\n";

static_assert(sizeof(ImDrawVert) == kVertexBytes, "the attribute offsets assume 20-byte vertices");

DrawState module;
// clear() keeps the capacity, so later lists reuse the memory. The contents hold only until the
// next expandCommands call, so each list is uploaded before the next one is expanded.
std::vector<ImDrawVert> expanded; // scratch: one command list as plain triangles

// Column-major: (0, 0) is the top-left corner, (width, height) the bottom-right, depth -1..1.
void makeOrtho(float width, float height, float out[16]) {
    // Each group of four is a column, the last being the translation. On a 1280 x 720 display the
    // point (960, 180) becomes x = 960 * 2/1280 - 1 = 0.5 and y = -180 * 2/720 + 1 = 0.5. The
    // negative y scale turns the downward interface axis into OpenGL's upward one.
    const float m[16] = {2.0f / width, 0,    0, 0,   0, -2.0f / height, 0, 0, 0, 0, -1.0f, 0,
                         -1.0f,        1.0f, 0, 1.0f};
    std::memcpy(out, m, sizeof(m));
}

void expandCommands(const ImDrawList& list) {
    expanded.clear();
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        // drawCommands also passes over callback commands without advancing its vertex counter;
        // the two loops must skip the same commands or later draws read the wrong vertices.
        if (cmd.UserCallback) continue;
        // Both offsets belong to the command: IdxOffset picks its run of indices and VtxOffset is
        // added to each index read. With IdxOffset 6 and VtxOffset 100, an index value of 2 at
        // position 6 copies vertex 102.
        for (unsigned int k = 0; k < cmd.ElemCount; ++k)
            expanded.push_back(list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k)])]);
    }
}

// The pointers capture whichever buffer is bound to GL_ARRAY_BUFFER, so this relies on
// uploadVertices having left the ring bound. Putting the upload's offset into the pointers lets
// every list number its vertices from 0.
void pointAttributes(GLintptr offset) {
    glVertexAttribPointer(GLuint(module.positionLocation), 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                          reinterpret_cast<const void*>(offset));
    glVertexAttribPointer(GLuint(module.uvLocation), 2, GL_FLOAT, GL_FALSE, kVertexBytes,
                          reinterpret_cast<const void*>(offset + 8));
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLuint(module.colourLocation), 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                          reinterpret_cast<const void*>(offset + 16));
}

// Runs the commands of one list; user callbacks are the library's hook for custom drawing and are
// called in place of a draw.
void drawCommands(const ImDrawList& list, float displayHeight) {
    // Counts vertices in the order expandCommands wrote them: commands of 6 and 3 elements draw
    // from 0 and then from 6, even with a callback between them.
    GLint first = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback) {
            // ImDrawCallback_ResetRenderState is a marker value and not a real function, so
            // calling it would jump to an invalid address.
            if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
            continue;
        }
        const ImVec4& clip = cmd.ClipRect;
        // The clip rectangle holds left, top, right and bottom measured from the top, while
        // glScissor wants the lower-left corner and a size. At display height 720, the clip (100,
        // 50, 300, 200) becomes x 100, y 520, width 200, height 150.
        glScissor(GLint(clip.x), GLint(displayHeight - clip.w), GLsizei(clip.z - clip.x),
                  GLsizei(clip.w - clip.y));
        glDrawArrays(GL_TRIANGLES, first, GLsizei(cmd.ElemCount));
        first += GLint(cmd.ElemCount);
    }
}

} // namespace

const DrawState& drawState() {
    return module;
}

void makeDrawObjects() {
    module.program = glCreateProgram();
    module.vertexShader = glCreateShader(GL_VERTEX_SHADER);
    module.fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(module.vertexShader, 1, &kVertexSource, nullptr);
    glShaderSource(module.fragmentShader, 1, &kFragmentSource, nullptr);
    glCompileShader(module.vertexShader);
    glCompileShader(module.fragmentShader);
    glAttachShader(module.program, module.vertexShader);
    glAttachShader(module.program, module.fragmentShader);
    glLinkProgram(module.program);

    // Locations exist only once the program is linked, so these lookups must follow glLinkProgram.
    module.textureLocation = glGetUniformLocation(module.program, "Texture");
    module.orthoLocation = glGetUniformLocation(module.program, "ortho");
    module.positionLocation = glGetAttribLocation(module.program, "Position");
    module.uvLocation = glGetAttribLocation(module.program, "UV");
    module.colourLocation = glGetAttribLocation(module.program, "Colour");

    module.bufferBytes = kVertexBufferBytes;
    module.writeOffset = 0;
    glGenVertexArrays(1, &module.vertexArray);
    glGenBuffers(1, &module.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, module.vertexBuffer);
    // A null pointer reserves the storage without filling it; uploadVertices writes it piece by
    // piece.
    glBufferData(GL_ARRAY_BUFFER, module.bufferBytes, nullptr, GL_STREAM_DRAW);
}

GLuint makeFontTexture(const unsigned char* rgba, int width, int height) {
    glGenTextures(1, &module.fontTexture);
    glBindTexture(GL_TEXTURE_2D, module.fontTexture);
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete, so this setting is required.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // RGBA rows are always a multiple of 4 bytes, so this alignment reads them without padding
    // whatever value was set before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return module.fontTexture;
}

void destroyDrawBuffers() {
    glDeleteBuffers(1, &module.vertexBuffer);
    glDeleteVertexArrays(1, &module.vertexArray);
    // OpenGL ignores name 0 on deletion, so a second call does nothing.
    module.vertexBuffer = 0;
    module.vertexArray = 0;
}

GLintptr uploadVertices(const ImDrawVert* vertices, int count) {
    const GLsizeiptr bytes = GLsizeiptr(count) * kVertexBytes;
    // The reserve adds the remainder instead of rounding up to 64; kept because the ring's
    // capacity (52427 vertices per upload) follows from it.
    const GLsizeiptr aligned = bytes + bytes % 64;
    // Needed by the allocation and mapping below, and left bound for pointAttributes.
    glBindBuffer(GL_ARRAY_BUFFER, module.vertexBuffer);
    if (!(aligned < module.bufferBytes))
        logger->error("Assertion failed: aligned < vbo_size[0], file %s, line %d", __FILE__, __LINE__);
    // Fresh storage is requested under the same name on a wrap, so draws still pending keep
    // reading the old contents while writing restarts at 0.
    if (module.writeOffset + aligned > module.bufferBytes) {
        glBufferData(GL_ARRAY_BUFFER, module.bufferBytes, nullptr, GL_STREAM_DRAW);
        module.writeOffset = 0;
    }
    const GLintptr start = module.writeOffset;
    if (aligned == 0) return start; // OpenGL refuses to map an empty range
    // Unsynchronised mapping does not wait for the GPU. That works because the offset only moves
    // forward within one storage, so a range already handed to a draw is not written again.
    void* target =
        glMapBufferRange(GL_ARRAY_BUFFER, start, aligned, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    std::memcpy(target, vertices, size_t(bytes));
    module.writeOffset += aligned;
    glUnmapBuffer(GL_ARRAY_BUFFER);
    return start;
}

void drawCommandLists(ImDrawData* data) {
    if (!data || data->CmdListsCount == 0) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Later triangles must cover earlier ones in list order, so depth plays no part.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, module.fontTexture);

    float ortho[16];
    makeOrtho(display.x, display.y, ortho);
    glUseProgram(module.program);
    glUniform1i(module.textureLocation, 0);
    glUniformMatrix4fv(module.orthoLocation, 1, GL_FALSE, ortho);
    glBindVertexArray(module.vertexArray);
    glEnableVertexAttribArray(GLuint(module.positionLocation));
    glEnableVertexAttribArray(GLuint(module.uvLocation));
    glEnableVertexAttribArray(GLuint(module.colourLocation));

    for (int i = 0; i < data->CmdListsCount; ++i) {
        const ImDrawList& list = *data->CmdLists[i];
        expandCommands(list);
        // The upload comes first because its return value is the offset the attributes need. An
        // empty list still passes through, so its callbacks run.
        pointAttributes(uploadVertices(expanded.data(), int(expanded.size())));
        drawCommands(list, display.y);
    }

    glDisableVertexAttribArray(GLuint(module.positionLocation));
    glDisableVertexAttribArray(GLuint(module.uvLocation));
    glDisableVertexAttribArray(GLuint(module.colourLocation));
    glBindVertexArray(0);
    glUseProgram(0);
    // A leftover scissor box would cut off later drawing and clears. Blending stays on, and
    // culling and depth testing stay off, so code that runs afterwards must set those itself.
    glDisable(GL_SCISSOR_TEST);
}

} // namespace tool
