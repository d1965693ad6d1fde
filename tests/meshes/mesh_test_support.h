// Helpers of the mesh tests: ".kpl" bytes built in memory, a scratch data root that is removed
// afterwards, and the GL pieces (a pass-through program, a primitive count) the GL tests share.
#pragma once

#include "assets/mesh.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace meshtest {

template <typename T> void appendBytes(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A ".kpl" file: 4 unread bytes, the version, the layout, the vertices, the index count and indices.
inline std::string kplBytes(int32_t version, const VertexLayout& layout, const std::vector<Vertex>& vertices,
                            int32_t indexCount, const std::vector<uint32_t>& indices) {
    std::string bytes = "KPL0";
    appendBytes(bytes, version);
    appendBytes(bytes, layout);
    appendBytes(bytes, uint32_t(vertices.size()));
    for (const Vertex& vertex : vertices) appendBytes(bytes, vertex);
    appendBytes(bytes, indexCount);
    for (uint32_t index : indices) appendBytes(bytes, index);
    return bytes;
}

inline Vertex vertexAt(float x, float y, float z) {
    return Vertex{glm::vec4(x, y, z, 1.0f), glm::vec4(1.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec2(0.0f)};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory used as the data root for one test; the previous root comes back afterwards.
class ScratchDataRoot {
public:
    explicit ScratchDataRoot(const std::string& tag);
    ~ScratchDataRoot();
    std::filesystem::path path;

private:
    std::string variable;
    std::string savedRoot;
    bool owner = true;
};

// A program that passes positions through and paints every fragment with the uniform "tint".
GLuint buildPassThroughProgram();

// How many primitives one call of `draw` sends down the pipeline (nothing is rasterised).
template <typename Draw> GLuint countPrimitives(Draw draw) {
    GLuint query = 0, count = 0;
    glGenQueries(1, &query);
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glDisable(GL_RASTERIZER_DISCARD);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

} // namespace meshtest
