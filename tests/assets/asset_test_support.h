// Helpers for the asset tests: the data root pointed at the fixture tree or at a fresh temporary
// directory, writers for text files and small uncompressed TGA images, and explicit file times.
#pragma once

#include "platform/fsys.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <vector>

namespace assettest {

inline std::string fixtureRoot() {
    return MOK_FIXTURES_DIR "/assets/";
}

// Points the data root somewhere for one test and puts the previous root back afterwards.
class DataRoot {
public:
    explicit DataRoot(const std::string& root) : previous(fsys::dataRoot) { fsys::dataRoot = root; }
    ~DataRoot() { fsys::dataRoot = previous; }
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;

private:
    std::string previous;
};

// A fresh directory as the data root, removed with everything in it at the end of the test.
class TempDataRoot {
public:
    TempDataRoot() : directory(makeDirectory()), root(directory + "/") {}
    ~TempDataRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    // The full path of `relative` under the root, with its folders created.
    std::string path(const std::string& relative) const {
        std::filesystem::path full = directory + "/" + relative;
        std::filesystem::create_directories(full.parent_path());
        return full.string();
    }

private:
    static std::string makeDirectory() {
        char pattern[] = "/tmp/mok_assets_XXXXXX";
        return mkdtemp(pattern);
    }
    std::string directory;
    DataRoot root;
};

inline void writeText(const std::string& fullPath, const std::string& text) {
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    out << text;
}

// An uncompressed 32-bit TGA stored top row first; `rgba` holds 0xRRGGBBAA per pixel, top row first.
inline void writeTga(const std::string& fullPath, int width, int height, const std::vector<uint32_t>& rgba) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = uint8_t(width);
    bytes[13] = uint8_t(width >> 8);
    bytes[14] = uint8_t(height);
    bytes[15] = uint8_t(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // 8 alpha bits, origin at the top left
    for (uint32_t pixel : rgba) {
        bytes.push_back(uint8_t(pixel >> 8));  // blue
        bytes.push_back(uint8_t(pixel >> 16)); // green
        bytes.push_back(uint8_t(pixel >> 24)); // red
        bytes.push_back(uint8_t(pixel));       // alpha
    }
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sets the file's modification time `secondsFromNow` away from now, so "touched" does not depend on
// the file system's time resolution.
inline void setModifiedTime(const std::string& fullPath, int secondsFromNow) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += secondsFromNow;
    times[1] = times[0];
    utimensat(AT_FDCWD, fullPath.c_str(), times, 0);
}

} // namespace assettest
