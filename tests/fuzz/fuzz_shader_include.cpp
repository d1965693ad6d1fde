// Fuzz target: the shader include expander over a small tree of files under a scratch data root. The
// input holds up to four files separated by lines "%%": shaders/fuzz.glsl (the one expanded),
// shaders/include/a.glsl, shaders/include/b.glsl and shaders/other.glsl; a file the input leaves out
// does not exist, and shaders/include/folder is a directory, so includes can miss, nest, cycle or name
// a folder.
#include "fuzz_harness.h"

#include "assets/shader_processor.h"
#include "platform/fsys.h"

#include <string_view>
#include <utility>

namespace fuzz {

namespace {

constexpr std::string_view kSeparator = "\n%%\n";
const char* const kFiles[] = {"shaders/fuzz.glsl", "shaders/include/a.glsl", "shaders/include/b.glsl",
                              "shaders/other.glsl"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

// The data root points into the scratch folder for one input only.
class ScratchDataRoot {
public:
    ScratchDataRoot() : saved(std::exchange(fsys::dataRoot, scratchPath("") + "/")) {}
    ~ScratchDataRoot() { fsys::dataRoot = saved; }

private:
    std::string saved;
};

void writeFiles(std::string_view input) {
    static const bool folderMade = [] {
        writeScratchFile("shaders/include/folder/inside.glsl", nullptr, 0);
        return true;
    }();
    (void)folderMade;
    size_t file = 0;
    while (file < kFileCount) {
        size_t end = file + 1 < kFileCount ? input.find(kSeparator) : std::string_view::npos;
        std::string_view text = input.substr(0, end);
        writeScratchFile(kFiles[file++], reinterpret_cast<const uint8_t*>(text.data()), text.size());
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + kSeparator.size());
    }
    for (; file < kFileCount; ++file) removeScratchFile(kFiles[file]);
}

} // namespace

void fuzzShaderIncludes(const uint8_t* data, size_t size) {
    writeFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    ScratchDataRoot root;
    ShaderProcessor expander;
    std::string source;
    expander.preprocess(source, kFiles[0]);
}

} // namespace fuzz

MOK_FUZZ_TARGET(fuzz::fuzzShaderIncludes)
