// Include walking for change detection and for refusing a broken shader before the preprocessor's
// fatal paths see it. Resolution, the directive test and the name rules are the preprocessor's own.
#include "assets/shader_includes.h"

#include "assets/shader_processor.h"
#include "platform/file_stamp.h"
#include "platform/fsys.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

std::string readable(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

// `chain` holds the files being walked, outermost first; false once a problem is recorded.
bool walk(const std::string& path, const std::string& includedFrom, ShaderIncludeScan& scan,
          std::vector<std::string>& chain) {
    const std::string name = readable(path);
    if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
        scan.problem = includedFrom + ": #include cycle back to " + name;
        return false;
    }
    size_t lastSeparator = path.find_last_of("/\\");
    if (lastSeparator == std::string::npos) {
        scan.problem = name + ": the path names no folder";
        return false;
    }
    if (std::find(scan.files.begin(), scan.files.end(), name) == scan.files.end()) scan.files.push_back(name);
    std::ifstream file(fsys::buildDataPath(path));
    if (!fsys::readFileStamp(fsys::buildDataPath(path)).exists() || !file) {
        scan.problem = includedFrom + ": cannot open " + name;
        return false;
    }
    chain.push_back(name);
    const std::string directory = path.substr(0, lastSeparator + 1);
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!isIncludeDirective(line)) continue;
        const std::string here = name + ":" + std::to_string(lineNumber);
        const std::string included = includeName(line);
        if (included.empty()) {
            scan.problem = here + ": #include without a name in double quotes";
            return false;
        }
        if (!walk(directory + included, here, scan, chain)) return false;
    }
    chain.pop_back();
    return true;
}

} // namespace

ShaderIncludeScan scanShaderIncludes(const std::string& path) {
    ShaderIncludeScan scan;
    std::vector<std::string> chain;
    walk(path, readable(path), scan, chain);
    return scan;
}
