// File stamps from stat(): no open, no read, so polling a few hundred files costs next to nothing.
#include "platform/file_stamp.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fsys {

// Answers what a file looks like now and which files a folder holds, from file system metadata
// alone; failures come back as a default stamp or a shorter list.
FileStamp readFileStamp(const std::string& path) {
    struct stat info {};
    FileStamp stamp;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
    stamp.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
    stamp.bytes = int64_t(info.st_size);
    return stamp;
}

void listFilesRecursive(const std::string& directory, std::vector<std::string>& out) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        // A separate error code, so one entry whose type cannot be read is skipped without ending
        // the walk.
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            found.push_back(it->path().lexically_relative(directory).generic_string());
    }
    // Sorting the new names apart leaves earlier entries of `out` in place.
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

} // namespace fsys
