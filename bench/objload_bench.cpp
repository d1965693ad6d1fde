// OBJ loading speed: generates a torus of over a million triangles in /tmp, then times our loader's
// file-to-arrays step against tinyobjloader's parse, both from the file and from bytes already in
// memory (median wall and processor time of several runs), and prints the ratios. With --upload it
// also opens a window and times the GL upload and the whole mok::util::loadWavefrontObj. Prints
// figures only; it judges nothing.
//
//   bench_objload [--runs N] [--segments RING TUBE] [--upload] [--ours-only]
#include "app/logger.h"
#include "assets/mesh.h"
#include "assets/objloader.h"
#include "platform/fsys.h"
#include "platform/window.h"
#include "torus_obj.h"

#include <tiny_obj_loader.h> // the yardstick; the program itself never uses it

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <istream>
#include <streambuf>
#include <memory>
#include <string>
#include <vector>

static const char* kBenchRoot = "/tmp/mokvart_bench/";
static const char* kObjName = "meshes/torus.obj";

struct Options {
    int runs = 5;
    int ringSegments = 1024;
    int tubeSegments = 512;
    bool upload = false;
    bool oursOnly = false; // for profiling our loader alone
};

static Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--runs") && i + 1 < argc) {
            options.runs = std::max(1, atoi(argv[++i]));
        } else if (!strcmp(argv[i], "--segments") && i + 2 < argc) {
            options.ringSegments = std::max(3, atoi(argv[++i]));
            options.tubeSegments = std::max(3, atoi(argv[++i]));
        } else if (!strcmp(argv[i], "--upload")) {
            options.upload = true;
        } else if (!strcmp(argv[i], "--ours-only")) {
            options.oursOnly = true;
        } else {
            fprintf(stderr, "usage: %s [--runs N] [--segments RING TUBE] [--upload] [--ours-only]\n",
                    argv[0]);
            exit(2);
        }
    }
    return options;
}

struct Timing {
    double wallMs = 0.0;
    double cpuMs = 0.0; // this thread's processor time: steadier than wall time on a shared machine
};

static double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Median wall and processor times of `runs` calls of `work`.
static Timing median(int runs, const std::function<void()>& work) {
    std::vector<double> walls, cpus;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = threadCpuMs();
        work();
        cpus.push_back(threadCpuMs() - cpuStart);
        walls.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return Timing{walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// Lets tinyobjloader read the bytes already in memory, without copying them into a string stream.
class MemoryStreamBuffer : public std::streambuf {
public:
    MemoryStreamBuffer(const uint8_t* bytes, size_t size) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes));
        setg(begin, begin, begin + size);
    }
};

// From the file by name when `memory` is null, else from the bytes in memory.
static size_t tinyObjTriangles(const std::string& path, const fsys::DataFile* memory) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    bool ok = false;
    if (memory) {
        MemoryStreamBuffer buffer(memory->bytes(), size_t(memory->byteSize()));
        std::istream stream(&buffer);
        ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream);
    } else {
        ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str());
    }
    if (!ok) {
        fprintf(stderr, "tinyobjloader failed: %s\n", error.c_str());
        exit(1);
    }
    size_t triangles = 0;
    for (const tinyobj::shape_t& shape : shapes) triangles += shape.mesh.num_face_vertices.size();
    return triangles;
}

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    installLogger(new LogSink());
    fsys::dataRoot = kBenchRoot;
    std::filesystem::create_directories(std::string(kBenchRoot) + "meshes");
    const std::string fullPath = fsys::buildDataPath(kObjName);

    TorusObjStats torus = writeTorusObj(fullPath, options.ringSegments, options.tubeSegments);
    printf("input: %s, %llu triangles, %.1f MB\n", fullPath.c_str(), (unsigned long long)torus.triangles,
           double(torus.bytes) / 1e6);

    mok::util::ObjMeshData data;
    Timing ours = median(options.runs, [&] {
        fsys::DataFile file(kObjName);
        data = mok::util::parseWavefrontObj(reinterpret_cast<const char*>(file.bytes()),
                                            size_t(file.byteSize()), kObjName);
    });
    Timing readOnly = median(options.runs, [&] { fsys::DataFile file(kObjName); });
    fsys::DataFile inMemory(kObjName);
    Timing oursParse = median(options.runs, [&] {
        data = mok::util::parseWavefrontObj(reinterpret_cast<const char*>(inMemory.bytes()),
                                            size_t(inMemory.byteSize()), kObjName);
    });
    size_t tinyTriangles = 0;
    Timing tiny, tinyParse;
    if (!options.oursOnly) {
        tiny = median(options.runs, [&] { tinyTriangles = tinyObjTriangles(fullPath, nullptr); });
        tinyParse = median(options.runs, [&] { tinyTriangles = tinyObjTriangles(fullPath, &inMemory); });
    }

    printf("median of %d runs, file to arrays        wall ms    cpu ms\n", options.runs);
    printf("  mok::util::parseWavefrontObj       %9.1f %9.1f  (%zu triangles, %zu de-duplicated vertices)\n",
           ours.wallMs, ours.cpuMs, data.indices.size() / 3, data.vertices.size());
    printf("    of it reading the file whole     %9.1f %9.1f  (fsys::DataFile)\n", readOnly.wallMs,
           readOnly.cpuMs);
    printf("    of it parsing the bytes in memory %9.1f %9.1f\n", oursParse.wallMs, oursParse.cpuMs);
    if (!options.oursOnly) {
        printf("  tinyobj::LoadObj                   %9.1f %9.1f  (%zu triangles; attribute lists and index "
               "triples, no de-duplication)\n",
               tiny.wallMs, tiny.cpuMs, tinyTriangles);
        printf("    of it parsing the bytes in memory %9.1f %9.1f\n", tinyParse.wallMs, tinyParse.cpuMs);
        printf("  ratio tinyobjloader / ours         %9.2f %9.2f  (from the file)\n",
               tiny.wallMs / ours.wallMs, tiny.cpuMs / ours.cpuMs);
        printf("  ratio tinyobjloader / ours         %9.2f %9.2f  (from memory)\n",
               tinyParse.wallMs / oursParse.wallMs, tinyParse.cpuMs / oursParse.cpuMs);
    }

    if (options.upload) {
        Window window(WindowSettings{320, 240, false, false, "bench_objload"});
        Timing upload = median(options.runs, [&] {
            Mesh mesh(kColoredSurfaceLayout, data.vertices.data(), uint32_t(data.vertices.size()),
                      data.indices.data(), int32_t(data.indices.size()));
            glFinish();
        });
        Timing whole = median(options.runs, [&] {
            std::unique_ptr<Mesh> mesh(mok::util::loadWavefrontObj(kObjName));
            glFinish();
        });
        printf("  GL upload of the arrays            %9.1f %9.1f\n", upload.wallMs, upload.cpuMs);
        printf("  mok::util::loadWavefrontObj        %9.1f %9.1f  (file, parse and upload)\n", whole.wallMs,
               whole.cpuMs);
    }
    fflush(stdout);
    std::filesystem::remove_all(kBenchRoot);
    return 0;
}
