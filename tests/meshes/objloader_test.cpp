// OBJ conversion without GL: de-duplication, missing indices, colours, ignored lines, number parsing,
// and every kind of malformed input ending with the file and line.
#include "assets/objloader.h"
#include "assets/objloader_triples.h"
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using mok::util::ObjMeshData;
using mok::util::parseWavefrontObj;

// Feeds OBJ text held in memory to parseWavefrontObj and compares the resulting vertices, indices
// and colour flag with values worked out by hand. The parser makes one vertex for each distinct
// position, texture coordinate and normal triple that a face uses, so even tests about plain
// numbers include a face. Malformed text must end the process with a message naming
// "meshes/x.obj", the made-up name passed here. The last tests exercise the triple table on its
// own and the loader that opens a real file.
static ObjMeshData parse(const std::string& text) {
    return parseWavefrontObj(text.data(), text.size(), "meshes/x.obj");
}

// All nine entries differ within their kind and none is all zero, so a wrong index, or a fallback
// to the zero entry, always changes the result.
static const char* kThreeOfEach = "v 1 0 0\nv 0 2 0\nv 0 0 3\n"
                                  "vt 0.25 0.5\nvt 0.75 0.5\nvt 0.5 1\n"
                                  "vn 1 0 0\nvn 0 1 0\nvn 0 0 1\n";

TEST(ObjLoader, SharedCornersBecomeOneVertexNumberedByFirstUse) {
    // The first face makes vertices 0 and 1 and reuses 0 for its third corner. The second reuses
    // 0, makes vertex 2 for 3/3/3 and goes back to 1, which gives 0 1 0, 0 2 1.
    ObjMeshData data = parse(std::string(kThreeOfEach) + "f 1/1/1 2/2/2 1/1/1\nf 1/1/1 3/3/3 2/2/2\n");
    EXPECT_EQ(data.indices, (std::vector<uint32_t>{0, 1, 0, 0, 2, 1}));
    ASSERT_EQ(data.vertices.size(), 3u);
    EXPECT_FALSE(data.hasColors);
    const Vertex& third = data.vertices[2];
    EXPECT_EQ(third.position, glm::vec4(0, 0, 3, 1));
    // Without colours in the file every vertex is opaque black, not white.
    EXPECT_EQ(third.color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(third.normal, glm::vec3(0, 0, 1));
    EXPECT_EQ(third.texCoord, glm::vec2(0.5f, 1.0f));
}

TEST(ObjLoader, SameCornerWithOtherTexCoordOrNormalIsAnotherVertex) {
    // All three corners share position 1 but differ in one other field, so comparing positions
    // alone would wrongly merge them.
    ObjMeshData data = parse(std::string(kThreeOfEach) + "f 1/1/1 1/2/1 1/1/2\n");
    EXPECT_EQ(data.vertices.size(), 3u);
    EXPECT_EQ(data.indices, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(ObjLoader, MissingOrEmptyFieldsSelectTheZeroEntry) {
    struct Case {
        const char* face;
        bool zeroTexCoord, zeroNormal;
    };
    for (const Case& c : {Case{"f 1//1 2//2 3//3", true, false}, Case{"f 1 2 3", true, true},
                          Case{"f 1/1 2/2 3/3", false, true}, Case{"f 1/1/ 2/2/ 3/3/", false, true}}) {
        ObjMeshData data = parse(std::string(kThreeOfEach) + c.face + "\n");
        ASSERT_EQ(data.vertices.size(), 3u) << c.face;
        for (const Vertex& vertex : data.vertices) {
            // Compares two truth values: the field must be zero exactly when the case says so,
            // which also catches a given index being dropped.
            EXPECT_EQ(vertex.texCoord == glm::vec2(0.0f), c.zeroTexCoord) << c.face;
            EXPECT_EQ(vertex.normal == glm::vec3(0.0f), c.zeroNormal) << c.face;
        }
    }
    // An empty position field and an explicit 0 are both accepted and mean the zero entry, here
    // the origin with w = 1.
    ObjMeshData noPosition = parse(std::string(kThreeOfEach) + "f /1/1 0/2/2 3/3/3\n");
    EXPECT_EQ(noPosition.vertices[0].position, glm::vec4(0, 0, 0, 1));
}

TEST(ObjLoader, SixNumberVerticesCarryColoursWithOpaqueAlpha) {
    ObjMeshData data = parse("v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n");
    EXPECT_TRUE(data.hasColors);
    EXPECT_EQ(data.vertices[0].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(data.vertices[2].color, glm::vec4(0, 0, 1, 1));
}

TEST(ObjLoader, UncolouredVertexAfterColouredOnesGetsBlack) {
    // Only this order is allowed. A first colour after uncoloured vertices is fatal, as the
    // malformed input test shows.
    ObjMeshData data = parse("v 0 0 0 1 1 1\nv 1 0 0\nv 0 1 0 0.5 0.5 0.5\nf 1 2 3\n");
    EXPECT_TRUE(data.hasColors);
    EXPECT_EQ(data.vertices[1].color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(data.vertices[2].color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
}

TEST(ObjLoader, OtherStatementsLineEndsAndForwardReferencesLeaveTheResultUnchanged) {
    std::string plain = std::string(kThreeOfEach) + "f 1/1/1 2/2/2 3/3/3\n";
    std::string decorated =
        "# exported\nmtllib x.mtl\no Thing\n\n" + std::string(kThreeOfEach) +
        "g body\ns 1\nusemtl stone\n  f indented lines are ignored\nf 1/1/1  2/2/2 3/3/3 ";
    std::string windows;
    for (char c : plain) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Faces may name positions that come later in the text, so indices can be checked against the
    // totals only once the whole text has been read.
    std::string facesFirst = "f 1/1/1 2/2/2 3/3/3\n" + std::string(kThreeOfEach);

    ObjMeshData expected = parse(plain);
    for (const std::string& text : {decorated, windows, facesFirst}) {
        ObjMeshData data = parse(text);
        EXPECT_EQ(data.indices, expected.indices) << text;
        ASSERT_EQ(data.vertices.size(), expected.vertices.size()) << text;
        for (size_t i = 0; i < data.vertices.size(); ++i) {
            EXPECT_EQ(data.vertices[i].position, expected.vertices[i].position) << text;
            EXPECT_EQ(data.vertices[i].texCoord, expected.vertices[i].texCoord) << text;
            EXPECT_EQ(data.vertices[i].normal, expected.vertices[i].normal) << text;
        }
    }
}

TEST(ObjLoader, NumbersReadAsScanfWould) {
    struct Case {
        const char* text;
        float value;
    };
    // Values are compared exactly, so the parser has to round to the nearest float. Numbers too
    // large for a float become infinity with their sign, and 1e-50, too small for one, becomes 0.
    for (const Case& c : {Case{"1", 1.0f}, Case{"-2.5", -2.5f}, Case{"+3", 3.0f}, Case{"1e3", 1000.0f},
                          Case{"1.5E-2", 0.015f}, Case{".5", 0.5f}, Case{"5.", 5.0f}, Case{"\t 7", 7.0f},
                          Case{"0.1", 0.1f}, Case{"123456.789", 123456.789f}, Case{"1e50", HUGE_VALF},
                          Case{"-1e50", -HUGE_VALF}, Case{"1e-50", 0.0f}}) {
        ObjMeshData data = parse(std::string("v ") + c.text + " 0 0\nf 1 1 1\n");
        EXPECT_EQ(data.vertices[0].position.x, c.value) << c.text;
    }
    // NaN is unequal to itself, so it cannot go through the comparison above.
    EXPECT_TRUE(std::isnan(parse("v nan 0 0\nf 1 1 1\n").vertices[0].position.x));
    // Numbers need no blank between them, as with "%f %f": the sign starts the next one.
    EXPECT_EQ(parse("v 1-2+3\nf 1 1 1\n").vertices[0].position, glm::vec4(1, -2, 3, 1));
}

TEST(ObjLoader, LongestAllowedIndexFieldAndEmptyInput) {
    // 254 zeros and a 1 make 255 characters, the longest field accepted; the value is still 1, so
    // all three corners are the same vertex. One more character is fatal, as tested below.
    std::string field = std::string(254, '0') + "1";
    EXPECT_EQ(parse("v 1 2 3\nf " + field + " 1 1\n").vertices.size(), 1u);
    ObjMeshData empty = parse("# nothing\n");
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_TRUE(empty.indices.empty());
}

TEST(ObjLoaderDeathTest, MalformedInputStopsWithFileAndLine) {
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string v3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // Some messages show rules that are easy to miss. Tabs do not separate corners, so that face
    // has 0 of them. An index too large for 32 bits is held at 4294967295 instead of wrapping
    // round to a small valid one. "vp" is read as a vertex statement and fails for lack of
    // numbers.
    const Case cases[] = {
        {v3 + "f 1 2 3 1\n", "meshes/x.obj:4: face has 4 corners, only triangles are supported"},
        {v3 + "f 1 2\n", "meshes/x.obj:4: face has 2 corners, only triangles are supported"},
        {v3 + "f\t1\t2\t3\n", "meshes/x.obj:4: face has 0 corners, only triangles are supported"},
        {v3 + "# c\nf 1 2 4\n", "meshes/x.obj:5: position index 4 is beyond the 3 positions in the file"},
        {v3 + "f 1 2 99999999999999\n",
         "meshes/x.obj:4: position index 4294967295 is beyond the 3 positions"},
        {v3 + "vt 0 0\nf 1/1 2/2 3/1\n",
         "meshes/x.obj:5: texture coordinate index 2 is beyond the 1 texture"},
        {v3 + "f 1//1 2//1 3//1\n", "meshes/x.obj:4: normal index 1 is beyond the 0 normals in the file"},
        {v3 + "f -1 -2 -3\n", "meshes/x.obj:4: negative index -1: relative indices are not supported"},
        {v3 + "f 1/1/1/1 2 3\n", "meshes/x.obj:4: corner '1/1/1/1' has more than three fields"},
        {v3 + "f " + std::string(255, '1') + "1 2 3\n",
         "meshes/x.obj:4: index field of 256 characters is longer "
         "than 255"},
        {"v 0 0 0\nv 1 0 0 1 1 1\n",
         "meshes/x.obj:2: vertex has a colour but the 1 vertices before it have none"},
        {"v 0 0\n", "meshes/x.obj:1: vertex needs at least 3 numbers, found 2"},
        {"vp 0.5\n", "meshes/x.obj:1: vertex needs at least 3 numbers, found 0"},
        {"vn 0 1\n", "meshes/x.obj:1: normal needs 3 numbers, found 2"},
        {"vt 0.5\n", "meshes/x.obj:1: texture coordinate needs 2 numbers, found 1"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(parse(c.text), ::testing::ExitedWithCode(1), std::string("ERROR: ") + c.message)
            << c.text;
}

// Many triples on one position crowd the position-ordered slots; the table must switch to scattered
// slots and still give every distinct triple its own vertex, and a repeated triple the same one.
TEST(ObjTripleTable, ManyTriplesOnOnePositionStayDistinct) {
    mok::util::ObjTripleTable table(16);
    const uint32_t kTriples = 20000;
    // The first round adds every triple and the second looks all of them up again, after the table
    // has changed its way of placing them.
    for (uint32_t round = 0; round < 2; ++round) {
        for (uint32_t i = 0; i < kTriples; ++i) {
            bool added = false;
            // The second field is i itself, so all 20000 triples differ although the first stays 1
            // and the third repeats every 7.
            uint32_t index = table.findOrAdd(mok::util::ObjCorner{1, i, i % 7}, added);
            // Numbers are given out in order of adding, so the index equals i in both rounds.
            // ASSERT stops at the first mismatch instead of reporting thousands.
            ASSERT_EQ(index, i);
            ASSERT_EQ(added, round == 0);
        }
    }
    EXPECT_TRUE(table.isScattered());
}

TEST(ObjLoaderDeathTest, UnreadableFileIsFatal) {
    // The pattern begins with ".*" because the message may put the data root in front of the
    // relative path.
    EXPECT_FATAL(mok::util::loadWavefrontObj("meshes/no_such_mesh.obj"),
                 "Couldn't open file .*meshes/no_such_mesh.obj");
}
