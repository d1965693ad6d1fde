// Parameter scanner: finds the parameter names that C++ sources and shader files read or write, so
// the lint can hold them against the timeline's tracks. It reads text only (no compiler, no
// preprocessor): C++ by the access patterns the demo uses on its name-to-value maps, shaders by
// their "p_" float uniforms. It does not decide whether a use needs a key; lint.h does.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace timeline {

struct ParamUse {
    std::string name;
    std::string file;
    int line = 0;
    bool write = false; // the code stores into the map (a compound assignment also reads)
};

// Adds the names of the variables, members and functions declared with the type ParamMap
// ("ParamMap& params", "extern ParamMap* params", "ParamMap* frameParams") in C++ `text`.
void collectParamMapNames(const std::string& text, std::set<std::string>& mapNames);

// Appends every use of a string-literal parameter name on one of `mapNames` in C++ `text`:
// subscripts (map["name"], (*ns::map)["name"], map()["name"]), the inserting and checked lookups
// (map.emplace("name", ...), try_emplace, at), and names seeded in a loop over a list of literals
// (for (const char* n : {"a", "b"}) map.try_emplace(n, 0.0f)). Comments are skipped.
void scanCppSource(const std::string& text, const std::string& fileName,
                   const std::set<std::string>& mapNames, std::vector<ParamUse>& uses);

// Appends a read for every "uniform float p_NAME" in shader `text` (comma lists included): the
// demo turns each such uniform into a parameter when the program is built. Comments are skipped.
void scanShaderSource(const std::string& text, const std::string& fileName, std::vector<ParamUse>& uses);

// Scans files and directories (recursively, in sorted order): .cpp/.cc/.h/.hpp as C++, .glsl/.vert/
// .frag/.geom as shaders; other files are ignored. The ParamMap names are gathered from all C++ files
// first, so a map declared in a header counts in every file. False with `error` set when a path
// cannot be read.
bool scanSources(const std::vector<std::string>& paths, std::vector<ParamUse>& uses, std::string& error);

} // namespace timeline
