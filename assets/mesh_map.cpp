// The mesh map's file rule: ".kpl" files load as they are, ".obj" files are converted unless a ".kpl"
// of the same base name sits beside them, anything else is skipped. Every call loads the file anew;
// meshes keep no modification times.
#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/mesh.h"
#include "assets/objloader.h"
#include "platform/clock.h"
#include "platform/fsys.h"

#include <cstdio>
#include <filesystem>
#include <memory>

// The timing line goes to standard output, beside the other load timings, not through the logger.
static void printLoadTime(const char* statement, uint32_t startMs) {
    printf("%s took %d ms\n", statement, int(platform::tickCountMs() - startMs));
    fflush(stdout);
}

bool MeshMap::load(const std::string& file) {
    const std::string extension = fsys::extension(file);
    Mesh* ptr = nullptr;
    if (extension == ".obj") {
        // The binary twin is loaded from its own directory entry, whichever comes first in the listing.
        std::string binaryTwin = fsys::buildDataPath(dataDirectory + fsys::baseName(file) + ".kpl");
        std::error_code error;
        if (std::filesystem::exists(binaryTwin, error)) return false;
        uint32_t start = platform::tickCountMs();
        ptr = mok::util::loadWavefrontObj(dataDirectory + file);
        printLoadTime("ptr = mok::util::loadWavefrontObj(dataDirectory + file);", start);
    } else if (extension == ".kpl") {
        uint32_t start = platform::tickCountMs();
        ptr = new Mesh(fsys::buildDataPath(dataDirectory + file));
        printLoadTime("ptr = new Mesh(fsys::buildDataPath(dataDirectory + file));", start);
    } else {
        logger->warning("Skipping mesh with invalid file extension %s", extension.c_str());
        return false;
    }

    std::unique_ptr<Mesh> mesh(ptr);
    if (mesh->vertexCount == 0) return false;
    add(std::move(mesh), fsys::baseName(file));
    return true;
}
