// File layer under the data root: whole-file reads, modification times, directory listings, path
// pieces and the executable's own folder. It never writes files and never normalises paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fsys {

extern std::string dataRoot; // "data/", with its trailing slash
extern int32_t fileSource;   // 0: plain files under the data root, the only source there is

// Times are 100-ns intervals since 1601-01-01 UTC; callers only compare them.
uint64_t fileLastModified(const std::string& path);
uint64_t systemTimeNow();

std::string buildDataPath(const std::string& relativePath);
std::string baseName(const std::string& path);
std::string extension(const std::string& path);
void listFiles(const std::string& directory, std::vector<std::string>& names);
// listFiles for work done ahead of its turn: false, with nothing listed or logged, when `directory`
// cannot be opened, so the error is left to the regular listing.
bool tryListFiles(const std::string& directory, std::vector<std::string>& names);
// The folder of the running executable, ending with '/'; empty when the system does not say.
std::string executableDirectory();

// The largest file any loader reads whole: far above every data file of the demo, and small enough
// that a size from the file system never overflows what the loaders compute from it.
constexpr int64_t kMaxFileBytes = int64_t(1) << 30;

enum class ReadResult { Ok, CannotOpen, NotRegularFile, TooLarge, OutOfMemory, ShortRead };

// Reads the file at `path` (a full path) whole into `bytes`; `size` is the size the file system gave
// (also on failure, when known). Pipes and devices are refused without being read, so nothing blocks.
ReadResult readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, int64_t& size);
// The fatal error for a read that failed other than by not opening: names the file and its size.
[[noreturn]] void failRead(ReadResult result, const std::string& path, int64_t size);

// One file under the data root read whole at construction; a file that cannot be read whole
// (missing, a directory or other non-regular file, above kMaxFileBytes, or short) is fatal.
class DataFile {
public:
    explicit DataFile(const std::string& name);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    const uint8_t* bytes() const { return data.data(); }
    int64_t byteSize() const { return size; }
    // The bytes with a NUL after them, made on first use so text parsers can stop at the zero.
    const char* getText();
    const std::string& getName() const { return name; }
    const std::string& getPath() const { return path; }
    std::string getBaseName() const { return baseName(name); }

    char* text = nullptr;
    uint64_t lastModified = 0;
    uint64_t loadedAt = 0;
    std::vector<uint8_t> data;
    int64_t size = 0;
    std::string name;
    std::string path;
};

} // namespace fsys
