// Mesh construction, upload and drawing, and the four standard vertex layouts. Meshes hold a CPU copy
// of their data for their whole life; nothing here edits a mesh after its upload.
#include "assets/mesh.h"

#include "assets/mesh_binary.h"

#include <cstddef>
#include <utility>

// Fills the CPU-side arrays and counts, creates the OpenGL objects from them and draws with those.
// All three constructors end in upload, which must come after the layout, arrays and counts are
// set because it reads them. layout.indexed steers the rest: whether an index buffer exists, which
// count elementCount returns and which draw call runs. A current OpenGL context is needed to
// construct, draw and destroy a mesh.
static constexpr int32_t kVertexStride = sizeof(Vertex);

static constexpr AttributeFormat floats(int32_t components, uint32_t offset) {
    return AttributeFormat{components, GL_FLOAT, 0, {0, 0, 0}, kVertexStride, offset};
}
// Keeps the slot of a disabled attribute filled; upload skips it, so its type 0 never reaches
// glVertexAttribPointer.
static constexpr AttributeFormat kUnused{0, 0, 0, {0, 0, 0}, 0, 0};
static constexpr AttributeFormat kPosition = floats(4, offsetof(Vertex, position));
static constexpr AttributeFormat kColor = floats(4, offsetof(Vertex, color));
static constexpr AttributeFormat kNormal = floats(3, offsetof(Vertex, normal));
static constexpr AttributeFormat kTexCoord = floats(2, offsetof(Vertex, texCoord));

// The slot in both lists is the attribute location, so here the shader gets array data at 0, 2 and
// 3 while location 1 stays disabled.
const VertexLayout kSurfaceLayout{{1, 0, 1, 1}, 1, {0, 0, 0}, {kPosition, kUnused, kNormal, kTexCoord}};
const VertexLayout kColoredSurfaceLayout{{1, 1, 1, 1}, 1, {0, 0, 0}, {kPosition, kColor, kNormal, kTexCoord}};
const VertexLayout kTetraLayout{{1, 1, 0, 0}, 0, {0, 0, 0}, {kPosition, kColor, kUnused, kUnused}};
const VertexLayout kMultiQuadLayout{{1, 1, 0, 1}, 1, {0, 0, 0}, {kPosition, kColor, kUnused, kTexCoord}};

Mesh::Mesh(const VertexLayout& layout, const Vertex* vertices, uint32_t vertexCount, const uint32_t* indices,
           int32_t indexCount)
    : vertices(vertices, vertices + vertexCount), layout(layout), vertexCount(vertexCount),
      indexCount(indexCount) {
    // The indices pointer may be null when indexCount is 0 or less, since it is not read then.
    if (indexCount > 0) this->indices.assign(indices, indices + indexCount);
    upload();
}

Mesh::Mesh(const VertexLayout& layout, std::vector<Vertex> vertices, std::vector<uint32_t> indices)
    : vertices(std::move(vertices)), layout(layout), indices(std::move(indices)) {
    // The parameters of the same names have been moved from, so the sizes must come from the
    // members.
    vertexCount = uint32_t(this->vertices.size());
    indexCount = int32_t(this->indices.size());
    upload();
}

Mesh::Mesh(const std::string& fullPath) {
    MeshFileData data = assets::readMeshBinary(fullPath);
    vertices = std::move(data.vertices);
    layout = data.layout;
    vertexCount = uint32_t(vertices.size());
    indices = std::move(data.indices);
    indexCount = data.indexCount;
    upload();
}

// The index buffer goes first, then the vertex buffer, then the vertex array that refers to both; the
// CPU copies go with the members.
Mesh::~Mesh() {
    if (gpu) {
        if (gpu->layout.indexed) glDeleteBuffers(1, &gpu->ibo);
        glDeleteBuffers(1, &gpu->vbo);
        glDeleteVertexArrays(1, &gpu->vao);
    }
    gpu.reset();
}

void Mesh::upload() {
    gpu = std::make_unique<GpuMesh>();
    gpu->layout = layout;
    glGenVertexArrays(1, &gpu->vao);
    glBindVertexArray(gpu->vao);
    for (GLuint i = 0; i < 4; ++i)
        if (layout.enabled[i]) glEnableVertexAttribArray(i);

    if (layout.indexed) glGenBuffers(1, &gpu->ibo);
    glGenBuffers(1, &gpu->vbo);
    // glVertexAttribPointer records the buffer bound here, so this binding has to precede the loop
    // below.
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount) * kVertexStride, vertices.data(), GL_STATIC_DRAW);

    for (GLuint i = 0; i < 4; ++i) {
        if (!layout.enabled[i]) continue;
        const AttributeFormat& format = layout.attributes[i];
        // With a buffer bound, the last argument is a byte offset into it, not an address: 32 for
        // the normal in the layouts above.
        glVertexAttribPointer(i, format.components, format.type, format.normalized ? GL_TRUE : GL_FALSE,
                              format.stride, reinterpret_cast<const void*>(uintptr_t(format.offset)));
    }

    // The element buffer binding is recorded in the vertex array, so it must happen while it is bound.
    if (layout.indexed) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ibo);
        // Sized by the vector, as an indexCount read from a file can be negative.
        GLsizeiptr indexBytes = GLsizeiptr(indices.size()) * GLsizeiptr(sizeof(uint32_t));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices.empty() ? nullptr : indices.data(),
                     GL_STATIC_DRAW);
    }
    // Unbound so that a later element buffer binding does not change this vertex array.
    glBindVertexArray(0);
}

GLsizei Mesh::elementCount() const {
    return layout.indexed ? GLsizei(indexCount) : GLsizei(vertexCount);
}

void Mesh::draw(GLenum mode) {
    GLsizei count = elementCount();
    glBindVertexArray(gpu->vao);
    if (layout.indexed)
        glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(mode, 0, count);
    glBindVertexArray(0);
}
