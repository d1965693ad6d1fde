// Cheap change detection for files a developer edits while the program runs: a file's modification
// time and size read without opening it, and the regular files of a folder tree. Nothing here waits
// or logs; a missing file is an answer, not an error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fsys {

struct FileStamp {
    int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch
    int64_t bytes = -1;     // size; -1 when the file does not exist
    bool exists() const { return bytes >= 0; }
    bool operator==(const FileStamp& other) const {
        return modifiedNs == other.modifiedNs && bytes == other.bytes;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the regular file at `path`; a missing file (or anything but a regular file) gives a
// stamp that does not exist.
FileStamp readFileStamp(const std::string& path);

// Appends the regular files below `directory` (subfolders included) as paths relative to it with '/'
// between folders, sorted; a missing folder appends nothing.
void listFilesRecursive(const std::string& directory, std::vector<std::string>& out);

} // namespace fsys
