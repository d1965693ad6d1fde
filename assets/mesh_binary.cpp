// Reading ".kpl" files: the whole file into memory, then field by field through a reader that never
// hands out bytes the file does not hold.
#include "assets/mesh_binary.h"

#include "app/logger.h"
#include "platform/fsys.h"

#include <cstring>

static constexpr int32_t kMeshFileVersion = 1;
static constexpr size_t kSkippedHeaderBytes = 4;

// A cursor over the file bytes; every take is checked against what is left.
class ByteReader {
public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes(bytes) {}

    size_t remaining() const { return bytes.size() - position; }
    bool take(void* target, size_t count) {
        if (count > remaining()) return false;
        if (count > 0) memcpy(target, bytes.data() + position, count);
        position += count;
        return true;
    }
    bool skip(size_t count) {
        if (count > remaining()) return false;
        position += count;
        return true;
    }

private:
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
};

static std::vector<uint8_t> readWholeFile(const std::string& fullPath) {
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    fsys::ReadResult result = fsys::readWholeFile(fullPath, bytes, size);
    if (result == fsys::ReadResult::CannotOpen || result == fsys::ReadResult::NotRegularFile)
        logger->error("Couldn't load mesh binary from '%s'!", fullPath.c_str());
    if (result != fsys::ReadResult::Ok) fsys::failRead(result, fullPath, size);
    return bytes;
}

// Counts come from the file: the bytes they need are compared with what is left before any
// allocation, so a damaged count cannot reserve gigabytes or read past the end.
[[noreturn]] static void failTruncated(const std::string& fullPath, const char* what, uint64_t needed,
                                       size_t remaining) {
    logger->error("Mesh binary '%s' ends early: %s needs %llu bytes, only %llu are left", fullPath.c_str(),
                  what, static_cast<unsigned long long>(needed), static_cast<unsigned long long>(remaining));
}

// Bytes of one component of the types a vertex attribute may have; 0 for anything else.
static uint64_t componentBytes(uint32_t type) {
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
        return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
    case GL_FIXED:
        return 4;
    case GL_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// The layout goes to glVertexAttribPointer as it stands, so every enabled attribute must lie inside
// one vertex record and every vertex it reads inside the vertex buffer (vertexCount records).
static void checkLayout(const std::string& fullPath, const VertexLayout& layout, uint32_t vertexCount) {
    for (int i = 0; i < 4; ++i) {
        if (!layout.enabled[i]) continue;
        const AttributeFormat& a = layout.attributes[i];
        const uint64_t size = componentBytes(a.type);
        if (a.components < 1 || a.components > 4 || size == 0)
            logger->error("Mesh binary '%s': attribute %d has %d components of type 0x%x", fullPath.c_str(),
                          i, a.components, a.type);
        const uint64_t bytes = size * uint64_t(a.components);
        const uint64_t stride = a.stride == 0 ? bytes : uint64_t(a.stride);
        const bool insideRecord = a.stride >= 0 && uint64_t(a.offset) + bytes <= sizeof(Vertex);
        const bool insideBuffer =
            vertexCount == 0 || uint64_t(a.offset) + (uint64_t(vertexCount) - 1) * stride + bytes <=
                                    uint64_t(vertexCount) * sizeof(Vertex);
        if (!insideRecord || !insideBuffer)
            logger->error(
                "Mesh binary '%s': attribute %d (%llu bytes at offset %u, stride %d) reads outside its "
                "%u vertices of %u bytes",
                fullPath.c_str(), i, static_cast<unsigned long long>(bytes), a.offset, a.stride, vertexCount,
                unsigned(sizeof(Vertex)));
    }
}

MeshFileData assets::readMeshBinary(const std::string& fullPath) {
    logger->debug("Loading mesh binary from %s", fullPath.c_str());
    std::vector<uint8_t> bytes = readWholeFile(fullPath);
    ByteReader reader(bytes);

    int32_t version = -1;
    if (reader.skip(kSkippedHeaderBytes)) reader.take(&version, sizeof version);
    if (version != kMeshFileVersion) logger->error("Mesh version %d is invalid!", version);

    MeshFileData data;
    if (!reader.take(&data.layout, sizeof data.layout))
        failTruncated(fullPath, "the vertex layout", sizeof data.layout, reader.remaining());

    uint32_t vertexCount = 0;
    if (!reader.take(&vertexCount, sizeof vertexCount))
        failTruncated(fullPath, "the vertex count", sizeof vertexCount, reader.remaining());
    uint64_t vertexBytes = uint64_t(vertexCount) * sizeof(Vertex);
    if (vertexBytes > reader.remaining())
        failTruncated(fullPath, "the vertex data", vertexBytes, reader.remaining());
    checkLayout(fullPath, data.layout, vertexCount);
    data.vertices.resize(vertexCount);
    reader.take(data.vertices.data(), vertexBytes);

    if (!reader.take(&data.indexCount, sizeof data.indexCount))
        failTruncated(fullPath, "the index count", sizeof data.indexCount, reader.remaining());
    if (data.indexCount > 0) {
        uint64_t indexBytes = uint64_t(data.indexCount) * sizeof(uint32_t);
        if (indexBytes > reader.remaining())
            failTruncated(fullPath, "the index data", indexBytes, reader.remaining());
        data.indices.resize(size_t(data.indexCount));
        reader.take(data.indices.data(), indexBytes);
        // An index past the vertices would make the GPU read outside the vertex buffer.
        for (int32_t i = 0; i < data.indexCount; ++i)
            if (data.indices[size_t(i)] >= vertexCount)
                logger->error("Mesh binary '%s': index %u at position %d is outside its %u vertices", fullPath.c_str(),
                              data.indices[size_t(i)], i, vertexCount);
    }
    return data;
}
