// File layer under the data root: whole-file reads, modification times, directory listings, path
// pieces and the executable's own folder. It never writes files and never normalises paths.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fsys {

extern std::string dataRoot; // "data/", with its trailing slash
extern int32_t fileSource;   // 0: plain files under the data root, the only source there is

// Times are 100-ns intervals since 1601-01-01 UTC; callers only compare them. The file is opened, and
// its time is read after a wait of 1 ms that lets a writer which has just closed it settle the stamp.
uint64_t fileLastModified(const std::string& path);
uint64_t systemTimeNow();

// What reading one file's time gave; its warnings are logged when the time is asked for.
struct FileTimeReading {
    bool opened = false;
    int error = 0; // errno of a failed stat, 0 when the time was read
    uint64_t time = 0;
};

// The times of many files read at once: every file is opened, and after one wait of 1 ms for all of
// them (not one each) its time is read and it is closed. While the batch lives, fileLastModified on
// the thread that made it answers for these paths (spelled the same) from what the batch read,
// warnings included; a folder's load then waits once instead of once or twice per file.
class FileTimeBatch {
public:
    explicit FileTimeBatch(const std::vector<std::string>& paths);
    ~FileTimeBatch();
    FileTimeBatch(const FileTimeBatch&) = delete;
    FileTimeBatch& operator=(const FileTimeBatch&) = delete;

private:
    friend uint64_t fileLastModified(const std::string& path);
    std::unordered_map<std::string, FileTimeReading> readings;
    const FileTimeBatch* outer; // the batch this one hides while it lives
};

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
