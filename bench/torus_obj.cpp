// Torus OBJ writer: positions and normals shared around both seams, texture coordinates duplicated
// along them, so the loader sees the usual mix of shared and split corners. Triangles wind
// counter-clockwise seen from outside.
#include "torus_obj.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

static constexpr double kRingRadius = 1.0;
// Smaller than the ring radius, so the distance from the axis stays between 0.65 and 1.35 and the
// tube never meets itself.
static constexpr double kTubeRadius = 0.35;
static constexpr double kTwoPi = 6.283185307179586;

TorusObjStats writeTorusObj(const std::string& path, int ringSegments, int tubeSegments) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
    // Static because the stream uses it until fclose, and a mebibyte is large for the stack;
    // setvbuf has to come before the first write.
    static char buffer[1 << 20];
    setvbuf(file, buffer, _IOFBF, sizeof buffer);
    fprintf(file, "# torus %d x %d\no torus\n", ringSegments, tubeSegments);

    for (int i = 0; i < ringSegments; ++i) {
        double u = kTwoPi * i / ringSegments;
        for (int j = 0; j < tubeSegments; ++j) {
            double v = kTwoPi * j / tubeSegments, ring = kRingRadius + kTubeRadius * cos(v);
            fprintf(file, "v %.6f %.6f %.6f %.4f %.4f %.4f\n", ring * cos(u), ring * sin(u),
                    kTubeRadius * sin(v), 0.5 + 0.5 * cos(u), 0.5 + 0.5 * sin(v), 0.5 + 0.5 * sin(u + v));
        }
    }
    // Inclusive bounds add a last row and column at coordinate 1.0, so the texture does not run
    // backwards across the closing quads.
    for (int i = 0; i <= ringSegments; ++i)
        for (int j = 0; j <= tubeSegments; ++j)
            fprintf(file, "vt %.6f %.6f\n", double(i) / ringSegments, double(j) / tubeSegments);
    // Same order as the positions, so one index serves both.
    for (int i = 0; i < ringSegments; ++i) {
        double u = kTwoPi * i / ringSegments;
        for (int j = 0; j < tubeSegments; ++j) {
            double v = kTwoPi * j / tubeSegments;
            fprintf(file, "vn %.6f %.6f %.6f\n", cos(v) * cos(u), cos(v) * sin(u), sin(v));
        }
    }

    fprintf(file, "s 1\n");
    // OBJ indices start at 1. The remainders close the seams: with 3 x 4 segments, corner (3, 4)
    // gives 1, the first vertex.
    auto shared = [&](int i, int j) { return (i % ringSegments) * tubeSegments + (j % tubeSegments) + 1; };
    // No wrapping, and rows are one longer: the same corner gives 3 * 5 + 4 + 1 = 20, the last
    // pair written.
    auto texCoord = [&](int i, int j) { return i * (tubeSegments + 1) + j + 1; };
    auto corner = [&](int i, int j) {
        fprintf(file, " %d/%d/%d", shared(i, j), texCoord(i, j), shared(i, j));
    };
    TorusObjStats stats;
    for (int i = 0; i < ringSegments; ++i) {
        for (int j = 0; j < tubeSegments; ++j) {
            fputc('f', file);
            corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
            fputs("\nf", file);
            corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
            fputc('\n', file);
            stats.triangles += 2;
        }
    }
    // Taken before fclose, while the stream is still valid; the position includes bytes still in
    // the buffer.
    stats.bytes = uint64_t(ftell(file));
    fclose(file);
    return stats;
}
