// Shader programs: one source file holding both stages, expanded by the shared preprocessor and
// compiled twice behind "#version 330" with VERTEX or FRAGMENT defined. After a link the shader
// reports what the program needs (its "p_" uniform names and uniform blocks) to the build listeners;
// making parameters and binding blocks is theirs to do, not this module's. Caches uniform locations
// and block indices per program.
#pragma once

#include "platform/fsys.h"
#include "sync/param_map.h"

#include <epoxy/gl.h>
#include <functional>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The program object of one successful (or attempted) build.
struct ShaderProgram {
    static constexpr GLuint kNoProgram = 0xFFFFFF;
    GLuint id = kNoProgram;
    bool linked = false;
};

class Shader {
public:
    // Opens `path` (relative to the data root; fatal when unreadable) and builds it. A failed first
    // build leaves the shader without a program.
    explicit Shader(const std::string& path);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Preprocesses the file from disk, compiles and links; installs the program and returns true on
    // success, leaving it in use. A failure leaves the shader exactly as it was.
    bool build();
    // The asset name: base name of the file.
    std::string name() const;
    void use() const;
    // Cached; -1 (also cached) for a name the program does not have.
    GLint uniformLocation(const std::string& name) const;
    // Cached; -1 (also cached) for a block the program does not have.
    GLint uniformBlockIndex(const std::string& name) const;
    // Sets a float uniform of the program, which must be in use; an absent name does nothing.
    void setUniform(const std::string& name, float value) const;
    void setUniform(const std::string& name, const glm::vec4& value) const;
    // An integer uniform or a sampler's texture unit.
    void setUniform(const std::string& name, int value) const;
    // Copies every "p_" parameter the program has into its uniform; the program must be in use.
    void applyParams(const ParamMap& params) const;

    // True when the program of the last successful build declares the uniform block `name`.
    bool declaresBlock(const std::string& name) const;

    std::unique_ptr<ShaderProgram> program; // null until a build succeeds
    fsys::DataFile file;
    mutable std::unordered_map<std::string, GLint> locations;
    mutable std::unordered_map<std::string, GLint> blockIndices;
    std::string source; // expanded text of the last build attempt, before the stage prefixes
    // What the program of the last successful build needs from the rest of the demo: every active
    // uniform named "p_..." (a parameter to exist) and the names of its uniform blocks.
    std::vector<std::string> paramNames;
    std::vector<std::string> uniformBlockNames;

private:
    void readNeeds();
    mutable bool reportedMissingProgram = false;
};

// Called after every successful build, with the new program in use, in the order they were added.
using ShaderBuildListener = std::function<void(const Shader& shader)>;
// Adds a listener; the id removes it again.
namespace assets {
int addShaderBuildListener(ShaderBuildListener listener);
void removeShaderBuildListener(int id);
} // namespace assets
