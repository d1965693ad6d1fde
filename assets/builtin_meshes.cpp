// Fixed vertex and index tables of the built-in shapes. Every triangle here is counter-clockwise seen
// from outside the shape (for the quad: seen from +z).
#include "assets/builtin_meshes.h"

#include <utility>

// Turns fixed corner tables and small generator functions into the vertex and index data that each
// shape's constructor hands to Mesh together with its layout. The quad tables serve twice: once
// for the single quad, and again as the pattern that the bunch repeats with shifted indices. Quad
// and cube corners pass through one helper that fills in w = 1 and white, while the tetrahedron
// builds its vertices itself because its colours vary by corner.
static constexpr int kQuadCount = 10000;
// Must stay above kQuadVertices, whose initialisers read it through surfaceVertex; file-level
// objects are initialised from top to bottom.
static const glm::vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

static Vertex surfaceVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 texCoord) {
    return Vertex{glm::vec4(position, 1.0f), kWhite, normal, texCoord};
}

// Quad -----------------------------------------------------------------------------------------------

static const glm::vec3 kQuadNormal(0.0f, 0.0f, 1.0f);
static const Vertex kQuadVertices[4] = {
    surfaceVertex({-1.0f, -1.0f, 0.0f}, kQuadNormal, {0.0f, 0.0f}),
    surfaceVertex({-1.0f, 1.0f, 0.0f}, kQuadNormal, {0.0f, 1.0f}),
    surfaceVertex({1.0f, -1.0f, 0.0f}, kQuadNormal, {1.0f, 0.0f}),
    surfaceVertex({1.0f, 1.0f, 0.0f}, kQuadNormal, {1.0f, 1.0f}),
};
// Two triangles sharing the edge between corners 1 and 2. createQuadBunch relies on the indices
// staying within 0 to 3.
static const uint32_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

QuadMesh::QuadMesh() : Mesh(kSurfaceLayout, kQuadVertices, 4, kQuadIndices, 6) {}

// Cube -----------------------------------------------------------------------------------------------

struct CubeFace {
    glm::vec3 normal;
    glm::vec3 corners[4];
};
static constexpr int kCubeFaceCount = 6;
static const glm::vec2 kFaceTexCoords[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// The top face runs v the other way: its corner 0 gets (0, 1) where the other faces have (0, 0).
static const glm::vec2 kTopFaceTexCoords[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};

static const CubeFace kCubeFaces[kCubeFaceCount] = {
    {{0, 0, 1}, {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}},
    {{1, 0, 0}, {{1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {1, 1, -1}}},
    {{0, 0, -1}, {{1, -1, -1}, {-1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},
    {{-1, 0, 0}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}}},
    {{0, -1, 0}, {{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}}},
    {{0, 1, 0}, {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}}},
};
// Row of the +y face in kCubeFaces; reordering that table means changing this too.
static const int kTopFace = 5;

// Emits four vertices per face in table order, the numbering cubeIndices counts on.
static std::vector<Vertex> cubeVertices() {
    std::vector<Vertex> vertices;
    for (int f = 0; f < kCubeFaceCount; ++f) {
        const glm::vec2* texCoords = f == kTopFace ? kTopFaceTexCoords : kFaceTexCoords;
        for (int c = 0; c < 4; ++c)
            vertices.push_back(surfaceVertex(kCubeFaces[f].corners[c], kCubeFaces[f].normal, texCoords[c]));
    }
    return vertices;
}

// Corners 0 1 2 3 of a face are bottom-left, bottom-right, top-left, top-right seen from outside.
static std::vector<uint32_t> cubeIndices() {
    static const uint32_t kFaceIndices[6] = {0, 1, 3, 0, 3, 2};
    std::vector<uint32_t> indices;
    // Face f owns vertices 4f to 4f + 3, so face 2 yields 8, 9, 11, 8, 11, 10.
    for (uint32_t f = 0; f < kCubeFaceCount; ++f)
        for (uint32_t corner : kFaceIndices) indices.push_back(4 * f + corner);
    return indices;
}

CubeMesh::CubeMesh() : Mesh(kSurfaceLayout, cubeVertices(), cubeIndices()) {}

// Tetrahedron ----------------------------------------------------------------------------------------

static std::vector<Vertex> tetraVertices() {
    const glm::vec3 a(0.0f, 0.65f, 0.0f), b(0.0f, -0.35f, -1.0f), c(-0.87f, -0.35f, 0.5f),
        d(0.87f, -0.35f, 0.5f);
    const glm::vec4 red(1, 0, 0, 1), yellow(1, 1, 0, 1), magenta(1, 0, 1, 1);
    struct Corner {
        glm::vec3 position;
        glm::vec4 color;
    };
    // Each three entries form one face. Positions repeat because colour belongs to the face
    // corner: c is yellow in two faces and magenta in the last, so its vertices can't all be
    // shared.
    const Corner corners[12] = {{a, red}, {b, red}, {c, yellow}, {b, red}, {a, red}, {d, magenta},
                                {d, red}, {a, red}, {c, yellow}, {b, red}, {d, red}, {c, magenta}};
    std::vector<Vertex> vertices;
    for (const Corner& corner : corners)
        vertices.push_back(
            Vertex{glm::vec4(corner.position, 1.0f), corner.color, glm::vec3(0.0f), glm::vec2(0.0f)});
    return vertices;
}

TetraMesh::TetraMesh() : Mesh(kTetraLayout, tetraVertices(), {}) {}

// Multi-quad -----------------------------------------------------------------------------------------

MultiQuadMesh::MultiQuadMesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices)
    : Mesh(kMultiQuadLayout, std::move(vertices), std::move(indices)) {}

std::unique_ptr<MultiQuadMesh> createQuadBunch() {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    vertices.reserve(4 * kQuadCount);
    indices.reserve(6 * kQuadCount);
    for (uint32_t k = 0; k < kQuadCount; ++k) {
        for (const Vertex& corner : kQuadVertices) {
            Vertex vertex = corner;
            // Replaces the white's alpha of 1 with the quad number, 0 to 9999, which a float holds
            // exactly. The positions stay identical, so only this value separates the quads.
            vertex.color.a = float(k);
            vertices.push_back(vertex);
        }
        // Quad 2 starts at vertex 8 and gets 8, 10, 9, 9, 10, 11.
        for (uint32_t corner : kQuadIndices) indices.push_back(4 * k + corner);
    }
    return std::make_unique<MultiQuadMesh>(std::move(vertices), std::move(indices));
}
