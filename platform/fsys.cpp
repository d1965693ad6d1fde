// File layer over POSIX: stat times converted to 100-ns intervals since 1601, opendir listings,
// stdio whole-file reads, the executable's folder from /proc/self/exe.
#include "platform/fsys.h"

#include "app/logger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fsys {

// Reads files whole, reads their modification times and lists folders. DataFile joins the pieces:
// it builds the path from dataRoot, has readWholeFile() load the bytes, turns a failure into a
// fatal error through failRead(), then asks fileLastModified() for the time. That function answers
// from the thread's current FileTimeBatch when the path is in it, and otherwise opens the file and
// waits itself. A time that cannot be read gives a warning and 0 instead of a fatal error.
std::string dataRoot = "data/";
int32_t fileSource = 0;

// Seconds from 1601-01-01 to the Unix epoch.
static constexpr uint64_t kEpochOffsetSeconds = 11644473600ull;
static constexpr uint64_t kIntervalsPerSecond = 10000000ull;
static constexpr int kMaxSystemMessageChars = 984;
static constexpr size_t kMaxDirectoryPathBytes = 4096;
static constexpr size_t kMaxListedNameChars = 256;

// The epoch shift comes before the scaling: Unix time 0 with 250 ns becomes 11644473600 * 10000000
// + 2, the last 50 ns being cut off.
static uint64_t toFileTime(const timespec& t) {
    return (uint64_t(t.tv_sec) + kEpochOffsetSeconds) * kIntervalsPerSecond + uint64_t(t.tv_nsec) / 100u;
}

uint64_t systemTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return toFileTime(now);
}

// How long a writer that has just closed the file gets to settle its time stamp, counted from our open.
static constexpr useconds_t kSettleMicroseconds = 1000;
// A batch holds at most this many files open at once.
static constexpr size_t kBatchOpenFiles = 64;

// O_NONBLOCK keeps the open from hanging on a pipe that has no writer.
static int openForTime(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Takes over `fd` and closes it on both outcomes. errno is saved before close(), which may change
// it.
static FileTimeReading statOpened(int fd) {
    FileTimeReading reading;
    reading.opened = true;
    struct stat info {};
    if (fstat(fd, &info) == 0)
        reading.time = toFileTime(info.st_mtim);
    else
        reading.error = errno;
    close(fd);
    return reading;
}

// Warnings are logged here and not while a batch is read, so they appear when the time is asked
// for, and again on each further request.
static uint64_t reported(const FileTimeReading& reading, const std::string& path) {
    if (!reading.opened) {
        logger->warning("Couldn't open file %s for read in %s", path.c_str(), "fsys::fileLastModified");
        return 0;
    }
    if (reading.error != 0) {
        const char* message = strerror(reading.error);
        char text[1024];
        // The cap keeps the code in the text: 984 characters plus at most 13 for the code and its
        // brackets fit in 1024 with the NUL.
        snprintf(text, sizeof text, "%.*s (0x%x)", kMaxSystemMessageChars, message ? message : "",
                 reading.error);
        logger->warning("GetFileTime failed: %s", text);
        return 0;
    }
    return reading.time;
}

// The batch in force on this thread; other threads read their times one by one.
static thread_local const FileTimeBatch* currentBatch = nullptr;

// Works in groups of 64 to limit open descriptors, with one wait per group: 150 paths make groups
// of 64, 64 and 22. A path listed twice is read twice and the later reading stays.
FileTimeBatch::FileTimeBatch(const std::vector<std::string>& paths) : outer(currentBatch) {
    for (size_t first = 0; first < paths.size(); first += kBatchOpenFiles) {
        const size_t end = std::min(paths.size(), first + kBatchOpenFiles);
        std::vector<int> fds;
        for (size_t i = first; i < end; ++i) fds.push_back(openForTime(paths[i]));
        // Without an open file in the group there is no time stamp to wait for.
        if (std::any_of(fds.begin(), fds.end(), [](int fd) { return fd >= 0; })) usleep(kSettleMicroseconds);
        for (size_t i = first; i < end; ++i)
            readings[paths[i]] = fds[i - first] >= 0 ? statOpened(fds[i - first]) : FileTimeReading{};
    }
    // Set last, once the readings are complete. Batches on a thread must end in the reverse order
    // of their making, since each destructor puts back the one it found.
    currentBatch = this;
}

FileTimeBatch::~FileTimeBatch() {
    currentBatch = outer;
}

uint64_t fileLastModified(const std::string& path) {
    // Just the innermost batch is searched; a path known to an outer one alone is opened again.
    if (currentBatch) {
        auto found = currentBatch->readings.find(path);
        if (found != currentBatch->readings.end()) return reported(found->second, path);
    }
    int fd = openForTime(path);
    if (fd < 0) return reported(FileTimeReading{}, path);
    usleep(kSettleMicroseconds);
    return reported(statOpened(fd), path);
}

std::string buildDataPath(const std::string& relativePath) {
    return dataRoot + relativePath;
}

// Cuts at either slash, so a dot in a folder name never counts as the start of an extension.
static std::string fileName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last dot decides: "a/b.tar.gz" gives "b.tar" here and ".gz" from extension(). A name such as
// ".cfg" gives an empty base name.
std::string baseName(const std::string& path) {
    std::string name = fileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extension(const std::string& path) {
    std::string name = fileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool tryListFiles(const std::string& directory, std::vector<std::string>& names) {
    DIR* dir = nullptr;
    // The empty check also protects prefix.back() below, which needs at least one character.
    if (!directory.empty() && directory.size() + 2 < kMaxDirectoryPathBytes) dir = opendir(directory.c_str());
    if (!dir) return false;
    std::string prefix = directory;
    if (prefix.back() != '/') prefix += '/';
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems do not report a type, and a link says nothing about its target. stat()
        // follows the link, so a link to a folder is left out and a broken link is listed as a
        // file.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            isDirectory = stat((prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isDirectory || name.size() >= kMaxListedNameChars) continue;
        names.push_back(name);
    }
    closedir(dir);
    return true;
}

void listFiles(const std::string& directory, std::vector<std::string>& names) {
    if (!tryListFiles(directory, names))
        logger->error("Couldn't open directory %s for listing", directory.c_str());
}

std::string executableDirectory() {
    char path[4096];
    // readlink() adds no NUL, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    const std::string full(path, size_t(length));
    return full.substr(0, full.find_last_of('/') + 1);
}

// Non-blocking open: a pipe or device in place of a data file must be refused, not waited on.
ReadResult readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, int64_t& size) {
    bytes.clear();
    size = 0;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ReadResult::CannotOpen;
    struct stat info {};
    ReadResult result = ReadResult::Ok;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        result = ReadResult::NotRegularFile;
    else if ((size = int64_t(info.st_size)) > kMaxFileBytes)
        result = ReadResult::TooLarge;
    if (result == ReadResult::Ok) {
        try {
            bytes.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            close(fd);
            return ReadResult::OutOfMemory;
        }
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            // A signal interrupting the read is no failure; the same range is asked for again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got < bytes.size()) {
            // `bytes` shrinks to what arrived while `size` keeps the expected figure, which
            // failRead() prints.
            bytes.resize(got);
            result = ReadResult::ShortRead;
        }
    }
    close(fd);
    return result;
}

void failRead(ReadResult result, const std::string& path, int64_t size) {
    const long long bytes = size;
    // The cases have no break: each relies on logger->error() not returning.
    switch (result) {
    case ReadResult::NotRegularFile:
        logger->error("Couldn't read file %s: not a regular file", path.c_str());
    case ReadResult::TooLarge:
        logger->error("Couldn't read file %s: %lld bytes is above the limit of %lld", path.c_str(), bytes,
                      static_cast<long long>(kMaxFileBytes));
    case ReadResult::OutOfMemory:
        logger->error("Memory error when loading file %s", path.c_str());
    case ReadResult::ShortRead:
        logger->error("Couldn't read file %s: it ended before its %lld bytes", path.c_str(), bytes);
    default:
        logger->error("Couldn't open file %s", path.c_str());
    }
}

DataFile::DataFile(const std::string& name) : name(name), path(buildDataPath(name)) {
    if (fileSource != 0) logger->error("Invalid file source type!");
    ReadResult result = readWholeFile(path, data, size);
    if (result != ReadResult::Ok) failRead(result, path, size);
    uint64_t modified = fileLastModified(path);
    // 0 means the time could not be read, and lastModified then keeps its initial 0.
    if (modified != 0) lastModified = modified;
    loadedAt = systemTimeNow();
}

DataFile::~DataFile() {
    free(text);
}

const char* DataFile::getText() {
    if (!text) {
        // The constructor accepts nothing but a whole read, so `size` equals data.size(). A 5-byte
        // file gets 6 bytes with the NUL at index 5; an empty one gets a single NUL. The block
        // comes from malloc() because the destructor uses free(), and the pointer is valid while
        // the DataFile lives.
        text = static_cast<char*>(malloc(size_t(size) + 1));
        if (!text) logger->error("Memory error when loading file %s", path.c_str());
        if (size > 0) memcpy(text, data.data(), size_t(size));
        text[size] = '\0';
    }
    return text;
}

} // namespace fsys
