// Scratch data roots and the pass-through program of the mesh tests.
#include "mesh_test_support.h"

#include "platform/fsys.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace meshtest {

// Death tests re-run the test in a child process; the child finds the parent's directory through the
// environment, so it writes the same files there instead of leaving a directory of its own behind.
static std::string scratchVariable(const std::string& tag) {
    return "MOK_MESH_SCRATCH_" + tag;
}

// The environment variable decides who owns the directory. If it is unset, this object creates the
// directory and publishes its path; if it is set, the object only borrows it. Two live roots with
// the same tag would therefore share one directory.
ScratchDataRoot::ScratchDataRoot(const std::string& tag)
    : variable(scratchVariable(tag)), savedRoot(fsys::dataRoot) {
    const char* inherited = getenv(variable.c_str());
    owner = inherited == nullptr;
    if (owner) {
        path =
            std::filesystem::temp_directory_path() / ("mok_meshes_" + tag + "_" + std::to_string(getpid()));
        // Process ids are reused, so an earlier run that was cut short may have left files under
        // this name.
        std::filesystem::remove_all(path);
        setenv(variable.c_str(), path.c_str(), 1);
    } else {
        path = inherited;
    }
    std::filesystem::create_directories(path / "meshes");
    // The root is stored with its closing slash.
    fsys::dataRoot = path.string() + "/";
}

ScratchDataRoot::~ScratchDataRoot() {
    fsys::dataRoot = savedRoot;
    // A borrower must not delete the directory, since the parent process still uses it.
    if (!owner) return;
    // Otherwise the next root with this tag in the same process would take itself for a borrower
    // of a deleted directory.
    unsetenv(variable.c_str());
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

static GLuint compileStage(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    // A failed check marks the test as failed but does not stop it, so the shader is still
    // returned.
    EXPECT_TRUE(ok) << log;
    return shader;
}

GLuint buildPassThroughProgram() {
    static const char* vertexSource = "#version 330\n"
                                      "layout(location = 0) in vec4 position;\n"
                                      "void main() { gl_Position = position; }\n";
    static const char* fragmentSource = "#version 330\n"
                                        "uniform vec4 tint;\n"
                                        "out vec4 fragColor;\n"
                                        "void main() { fragColor = tint; }\n";
    GLuint program = glCreateProgram();
    GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them once the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    return program;
}

} // namespace meshtest
