// Meshes: one vertex buffer, an optional 32-bit index buffer and a vertex array object describing up
// to four attributes of the shared 52-byte vertex. Meshes are built once and never change; reading
// the binary ".kpl" format lives in mesh_binary, the OBJ format in objloader.
#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The one vertex record of every mesh; the layout says which fields feed the shader.
struct Vertex {
    glm::vec4 position; // w is 1 in all data produced here
    glm::vec4 color;
    glm::vec3 normal;
    glm::vec2 texCoord;
};
static_assert(sizeof(Vertex) == 52, "Vertex is stored in files and buffers as 13 packed floats");
static_assert(offsetof(Vertex, color) == 16 && offsetof(Vertex, normal) == 32 &&
                  offsetof(Vertex, texCoord) == 44,
              "Vertex field offsets are part of the .kpl file format");

// The arguments of one glVertexAttribPointer call, stored in ".kpl" files exactly as in memory.
struct AttributeFormat {
    int32_t components;
    uint32_t type;
    uint8_t normalized;
    uint8_t padding[3];
    int32_t stride;
    uint32_t offset;
};
static_assert(sizeof(AttributeFormat) == 20 && offsetof(AttributeFormat, stride) == 12,
              "AttributeFormat is part of the .kpl file format");

// Which attributes a mesh feeds (attribute i goes to location i) and whether it is drawn indexed.
struct VertexLayout {
    uint8_t enabled[4];
    uint8_t indexed;
    uint8_t padding[3];
    AttributeFormat attributes[4];
};
static_assert(sizeof(VertexLayout) == 88 && offsetof(VertexLayout, attributes) == 8,
              "VertexLayout is part of the .kpl file format");

// The layouts of the built-in shapes and of converted OBJ files.
extern const VertexLayout kSurfaceLayout;        // position, normal, texCoord; indexed
extern const VertexLayout kColoredSurfaceLayout; // position, colour, normal, texCoord; indexed
extern const VertexLayout kTetraLayout;          // position, colour; not indexed
extern const VertexLayout kMultiQuadLayout;      // position, colour, texCoord; indexed

// The OpenGL objects of one mesh; `ibo` exists only when `layout.indexed`.
struct GpuMesh {
    VertexLayout layout{};
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
};

class Mesh {
public:
    // Copies the layout and both arrays (the indices only when indexCount > 0) and uploads.
    Mesh(const VertexLayout& layout, const Vertex* vertices, uint32_t vertexCount, const uint32_t* indices,
         int32_t indexCount);
    // Takes over arrays already built in memory (OBJ conversion, generated shapes) and uploads.
    Mesh(const VertexLayout& layout, std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    // Reads a ".kpl" file at `fullPath` (data root included) and uploads; a bad file is fatal.
    explicit Mesh(const std::string& fullPath);
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Draws the whole mesh once with `mode` (GL_TRIANGLES for models, GL_LINES for line scenes).
    virtual void draw(GLenum mode);
    // The element count every draw of this mesh uses: indices when indexed, else vertices.
    GLsizei elementCount() const;

    std::unique_ptr<GpuMesh> gpu;
    std::vector<Vertex> vertices;
    VertexLayout layout{};
    uint32_t vertexCount = 0;
    std::vector<uint32_t> indices; // empty when indexCount <= 0
    int32_t indexCount = 0;

private:
    void upload();
};
