// OBJ conversion in one pass over the file bytes, after a quick count of the statements that sizes
// every list once: attribute lines fill their lists, and each face turns into vertices and indices
// as soon as it is read. A face that names an entry further down the file waits, with every face
// after it, until the whole file is read, so the result is the same as building after the parse.
// Anything outside the supported form stops with the file and line.
#include "assets/objloader.h"

#include "app/logger.h"
#include "assets/objloader_numbers.h"
#include "assets/objloader_triples.h"
#include "platform/fsys.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace mok::util {

static constexpr size_t POOL_SIZE = 256;  // characters per index field, terminator included
static constexpr int max_index_count = 9; // per face: three corners of three indices
static constexpr int kCornersPerFace = max_index_count / 3;
static constexpr int kMaxVertexNumbers = 6;  // x y z, then r g b
static constexpr int kShownCornerChars = 40; // how much of a bad corner a message repeats

namespace {

struct ObjStatementCounts {
    size_t positions = 0, normals = 0, texCoords = 0, faces = 0;
};

// Sizing every list once up front: growing them by doubling would touch and copy far more memory
// than they finally hold, and fresh memory is what a large file costs most.
ObjStatementCounts countStatements(const char* text, const char* end) {
    ObjStatementCounts counts;
    for (const char* p = text; p < end;) {
        if (*p == 'v') {
            char second = p + 1 < end ? p[1] : '\0';
            ++(second == 'n' ? counts.normals : second == 't' ? counts.texCoords : counts.positions);
        } else if (*p == 'f') {
            ++counts.faces;
        }
        const char* newline = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        if (!newline) break;
        p = newline + 1;
    }
    return counts;
}

struct DeferredFace {
    ObjCorner corners[kCornersPerFace];
    int line;
};

class ObjConverter {
public:
    ObjConverter(const std::string& fileName, const ObjStatementCounts& counts)
        : fileName(fileName), emitted(std::max({counts.positions, counts.normals, counts.texCoords}) + 1),
          expectedPositions(counts.positions) {
        // Each list starts with a zero entry: the file's 1-based indices address it directly and
        // index 0 ("none") selects zeros.
        positions.reserve(counts.positions + 1);
        normals.reserve(counts.normals + 1);
        texCoords.reserve(counts.texCoords + 1);
        positions.emplace_back(0.0f);
        normals.emplace_back(0.0f);
        texCoords.emplace_back(0.0f);
        colors.emplace_back(0.0f);
        data.vertices.reserve(2 * counts.faces);
        data.indices.reserve(3 * counts.faces);
    }

    void parse(const char* text, const char* end) {
        const char* lineStart = text;
        while (lineStart < end) {
            const char* newline = static_cast<const char*>(memchr(lineStart, '\n', size_t(end - lineStart)));
            const char* lineEnd = newline ? newline : end;
            ++line;
            // A Windows line end leaves its carriage return, which counts as no character at all.
            const char* contentEnd = lineEnd > lineStart && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
            parseLine(lineStart, contentEnd);
            lineStart = lineEnd + 1;
        }
    }

    ObjMeshData finish() {
        for (const DeferredFace& face : deferred) {
            for (const ObjCorner& corner : face.corners) checkAgainstLists(corner, face.line);
            emitFace(face.corners);
        }
        data.hasColors = colors.size() > 1;
        return std::move(data);
    }

private:
    [[noreturn]] void fail(int atLine, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        char message[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof message, format, args);
        va_end(args);
        logger->error("%s:%d: %s", fileName.c_str(), atLine, message);
    }

    // Only the first character, and for 'v' lines the second, decide what a line is.
    void parseLine(const char* p, const char* end) {
        if (p == end) return;
        if (*p == 'v') {
            char second = p + 1 < end ? p[1] : '\0';
            if (second == 'n')
                parseNormal(p + 2, end);
            else if (second == 't')
                parseTexCoord(p + 2, end);
            else
                parseVertex(p + 1, end);
        } else if (*p == 'f') {
            parseFace(p, end);
        }
        // '#' comments and object, group, smoothing and material lines carry nothing we draw.
    }

    void parseNormal(const char* p, const char* end) {
        float n[3];
        int count = parseObjFloats(p, end, n, 3);
        if (count < 3) fail(line, "normal needs 3 numbers, found %d", count);
        normals.emplace_back(n[0], n[1], n[2]);
    }

    void parseTexCoord(const char* p, const char* end) {
        float t[2];
        int count = parseObjFloats(p, end, t, 2);
        if (count < 2) fail(line, "texture coordinate needs 2 numbers, found %d", count);
        texCoords.emplace_back(t[0], t[1]);
    }

    // Six numbers are a position and a colour. A file either colours every vertex or none: an
    // uncoloured vertex after coloured ones is repaired with black, the reverse cannot be.
    void parseVertex(const char* p, const char* end) {
        float x[kMaxVertexNumbers];
        int count = parseObjFloats(p, end, x, kMaxVertexNumbers);
        if (count < 3) fail(line, "vertex needs at least 3 numbers, found %d", count);
        if (count == kMaxVertexNumbers) {
            if (colors.size() != positions.size())
                fail(line, "vertex has a colour but the %zu vertices before it have none",
                     positions.size() - 1);
            if (colors.size() == 1) colors.reserve(expectedPositions + 1);
            colors.emplace_back(x[3], x[4], x[5]);
        } else if (colors.size() > 1) {
            logger->debug("%d: fixing vertex %f %f %f color", line, x[0], x[1], x[2]);
            colors.emplace_back(0.0f);
        }
        positions.emplace_back(x[0], x[1], x[2]);
    }

    // Words are separated by runs of spaces (tabs do not separate); the first word is the keyword,
    // each further word one corner.
    void parseFace(const char* p, const char* end) {
        while (p < end && *p != ' ') ++p;
        ObjCorner corners[kCornersPerFace];
        int cornerCount = 0;
        while (true) {
            while (p < end && *p == ' ') ++p;
            if (p == end) break;
            const char* wordEnd = p;
            while (wordEnd < end && *wordEnd != ' ') ++wordEnd;
            if (cornerCount < kCornersPerFace) corners[cornerCount] = parseCorner(p, wordEnd);
            ++cornerCount;
            p = wordEnd;
        }
        if (cornerCount != kCornersPerFace)
            fail(line, "face has %d corners, only triangles are supported", cornerCount);

        bool fits =
            std::all_of(corners, corners + kCornersPerFace, [&](const ObjCorner& c) { return fitsLists(c); });
        if (fits && deferred.empty())
            emitFace(corners);
        else
            deferred.push_back(DeferredFace{{corners[0], corners[1], corners[2]}, line});
    }

    // A corner "v/vt/vn": each field ends at the next '/', and a missing or empty one is index 0.
    ObjCorner parseCorner(const char* word, const char* wordEnd) {
        uint32_t fields[3] = {0, 0, 0};
        int fieldCount = 0;
        const char* field = word;
        while (true) {
            if (fieldCount == 3) {
                int shown = int(std::min<ptrdiff_t>(wordEnd - word, kShownCornerChars));
                fail(line, "corner '%.*s' has more than three fields (v/vt/vn)", shown, word);
            }
            const char* fieldEnd = field;
            while (fieldEnd < wordEnd && *fieldEnd != '/') ++fieldEnd;
            if (size_t(fieldEnd - field) >= POOL_SIZE)
                fail(line, "index field of %d characters is longer than %zu", int(fieldEnd - field),
                     POOL_SIZE - 1);
            ObjIndexField index = parseObjIndex(field, fieldEnd);
            if (index.negative && index.magnitude != 0)
                fail(line, "negative index -%u: relative indices are not supported", index.magnitude);
            fields[fieldCount++] = index.magnitude;
            if (fieldEnd == wordEnd) break;
            field = fieldEnd + 1;
        }
        return ObjCorner{fields[0], fields[1], fields[2]};
    }

    bool fitsLists(const ObjCorner& c) const {
        return c.v < positions.size() && c.vt < texCoords.size() && c.vn < normals.size();
    }

    void checkAgainstLists(const ObjCorner& c, int faceLine) {
        if (c.v >= positions.size())
            fail(faceLine, "position index %u is beyond the %zu positions in the file", c.v,
                 positions.size() - 1);
        if (c.vt >= texCoords.size())
            fail(faceLine, "texture coordinate index %u is beyond the %zu texture coordinates in the file",
                 c.vt, texCoords.size() - 1);
        if (c.vn >= normals.size())
            fail(faceLine, "normal index %u is beyond the %zu normals in the file", c.vn, normals.size() - 1);
    }

    // One vertex per distinct (v, vt, vn) triple, numbered in order of first use. The colour list is
    // either the placeholder alone or as long as the position list, so a vertex whose position
    // exists has its colour, or none at all.
    void emitFace(const ObjCorner* corners) {
        for (int c = 0; c < kCornersPerFace; ++c) {
            const ObjCorner& corner = corners[c];
            bool added = false;
            uint32_t index = emitted.findOrAdd(corner, added);
            if (added) {
                glm::vec3 color = corner.v < colors.size() ? colors[corner.v] : glm::vec3(0.0f);
                data.vertices.push_back(Vertex{glm::vec4(positions[corner.v], 1.0f), glm::vec4(color, 1.0f),
                                               normals[corner.vn], texCoords[corner.vt]});
            }
            data.indices.push_back(index);
        }
    }

    const std::string& fileName;
    std::vector<glm::vec3> positions, normals, colors;
    std::vector<glm::vec2> texCoords;
    std::vector<DeferredFace> deferred; // from the first face that names an entry not read yet
    ObjTripleTable emitted;
    ObjMeshData data;
    int line = 0;
    size_t expectedPositions = 0;
};

} // namespace

ObjMeshData parseWavefrontObj(const char* text, size_t size, const std::string& fileName) {
    ObjConverter converter(fileName, countStatements(text, text + size));
    converter.parse(text, text + size);
    return converter.finish();
}

Mesh* loadWavefrontObj(const std::string& path) {
    fsys::DataFile file(path);
    logger->debug("Loading %s", path.c_str());
    ObjMeshData data =
        parseWavefrontObj(reinterpret_cast<const char*>(file.bytes()), size_t(file.byteSize()), path);
    const VertexLayout& layout = data.hasColors ? kColoredSurfaceLayout : kSurfaceLayout;
    return new Mesh(layout, std::move(data.vertices), std::move(data.indices));
}

} // namespace mok::util
