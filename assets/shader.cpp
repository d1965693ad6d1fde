// Shader builds: expand, compile both stages, link, then read what the program needs ("p_" uniforms,
// uniform blocks) and tell the build listeners. Also the caches and the shader map's load. The include
// expansion itself is the preprocessor's job.
#include "assets/shader.h"

#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/shader_line_map.h"
#include "assets/shader_processor.h"

#include <utility>
#include <vector>

// GLSL wants its version line ahead of everything else but comments and blanks, so the stage texts
// are put together as version, stage define, then source. These two prefix lines shift every line
// number the compiler reports, which is why their count travels with the line map.
static constexpr const char kVersionPrefix[] = "#version 330\n";
static constexpr const char kVertexPrefix[] = "#define VERTEX\n";
static constexpr const char kFragmentPrefix[] = "#define FRAGMENT\n";
// Terminator included: GL cuts a longer name to 255 characters.
static constexpr GLsizei kUniformNameBytes = 256;
static constexpr const char kParamPrefix[] = "p_";

// Shared by all shaders. Entries carry an id instead of relying on their position, so removing one
// leaves the ids of the others valid.
static std::vector<std::pair<int, ShaderBuildListener>> buildListeners;
static int nextListenerId = 1;

// Comparing at position 0 is fine for short names: "" and "p" simply compare unequal.
static bool hasParamPrefix(const std::string& name) {
    return name.compare(0, 2, kParamPrefix) == 0;
}

// Compiles one stage; prints its log whenever the compiler wrote one, warnings included, with its line
// numbers turned into the files and lines they came from.
static bool compileStage(GLuint stage, const std::string& text, const char* tag, const ShaderLineMap& lines,
                         int prefixLines) {
    const char* sourceText = text.c_str();
    glShaderSource(stage, 1, &sourceText, nullptr);
    glCompileShader(stage);
    GLint status = 0;
    GLint logLength = 0;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &status);
    glGetShaderiv(stage, GL_INFO_LOG_LENGTH, &logLength);
    // The length GL gives counts the terminator, so 1 would still be an empty log.
    if (logLength > 1) {
        std::vector<char> log(size_t(logLength), '\0');
        GLsizei written = 0;
        glGetShaderInfoLog(stage, logLength, &written, log.data());
        if (written > 0)
            logger->print("GLSL: %s: %s", tag, lines.rewriteLog(log.data(), prefixLines).c_str());
    }
    return status != 0;
}

// Leaves `program.id` at kNoProgram when a stage fails; every stage object is deleted either way.
static void compileAndLink(ShaderProgram& program, const std::string& vertexPrefix,
                           const std::string& fragmentPrefix, const std::string& source,
                           const ShaderLineMap& lines) {
    // Both stages compile the same source; only the prefix differs. The fragment stage is not
    // tried after a vertex failure, so one build shows the errors of one failing stage at a time.
    GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    if (!compileStage(vertex, vertexPrefix + source, "VS", lines, assets::countLines(vertexPrefix))) {
        glDeleteShader(vertex);
        return;
    }
    GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    if (!compileStage(fragment, fragmentPrefix + source, "FS", lines, assets::countLines(fragmentPrefix))) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return;
    }
    program.id = glCreateProgram();
    glAttachShader(program.id, vertex);
    glAttachShader(program.id, fragment);
    // The hint takes effect at the next link, so it has to come before glLinkProgram.
    glProgramParameteri(program.id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program.id);
    // Deleting an attached stage only marks it: GL frees it once the program that holds it is
    // gone. The program is therefore the one object left to delete later.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

// Link logs name no stage; a position in them is read against the vertex stage's text.
static bool linkSucceeded(const ShaderProgram& program, const ShaderLineMap& lines, int prefixLines) {
    // A failed stage leaves no program object, so there is nothing to ask GL about.
    if (program.id == ShaderProgram::kNoProgram) return false;
    GLint status = 0;
    GLint logLength = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &status);
    glGetProgramiv(program.id, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 1) {
        std::vector<char> log(size_t(logLength), '\0');
        GLsizei written = 0;
        glGetProgramInfoLog(program.id, logLength, &written, log.data());
        // Here the count leaves out the terminator, so a log of a single character, such as a lone
        // newline, is not printed.
        if (written > 1) logger->warning("PROGRAM: %s", lines.rewriteLog(log.data(), prefixLines).c_str());
    }
    return status == GL_TRUE;
}

// The first shader made creates the preprocessor that later ones share. The result of the build is
// not passed on; a null `program` is how a failure shows.
Shader::Shader(const std::string& path) : file(path) {
    if (!processor) processor = new ShaderProcessor();
    build();
}

Shader::~Shader() {
    if (program) glDeleteProgram(program->id);
}

// The new program is built beside the old one and takes its place only once linked, so a bad edit
// keeps the last good program drawing, with its caches and name lists. `source` is overwritten
// before compiling and holds the failing text.
bool Shader::build() {
    if (!processor) logger->error("Assertion failed: %s, file %s, line %d", "processor", "shader", __LINE__);
    ShaderLineMap lines;
    processor->preprocess(source, file.getName(), &lines);

    auto built = std::make_unique<ShaderProgram>();
    const std::string vertexPrefix = kVersionPrefix + std::string(kVertexPrefix);
    const std::string fragmentPrefix = kVersionPrefix + std::string(kFragmentPrefix);
    compileAndLink(*built, vertexPrefix, fragmentPrefix, source, lines);
    built->linked = linkSucceeded(*built, lines, assets::countLines(vertexPrefix));
    // A failed link still leaves a program object to delete; a failed stage does not.
    if (!built->linked) {
        if (built->id != ShaderProgram::kNoProgram) glDeleteProgram(built->id);
        logger->print("Shader '%s' compilation failed", file.getName().c_str());
        return false;
    }

    if (program) glDeleteProgram(program->id);
    program = std::move(built);
    // Locations and block indices belong to one program. Kept over a rebuild, a cached -1 would
    // hide a uniform the new source has just gained.
    locations.clear();
    blockIndices.clear();
    // Must run before the listeners, which read the name lists from the shader they are handed.
    readNeeds();
    glUseProgram(program->id);
    // A listener must not add or remove listeners during its call, as that would change the vector
    // being walked.
    for (const auto& [id, listener] : buildListeners) listener(*this);
    return true;
}

// The "p_" uniforms (a sync track of that name is to drive each) and the uniform blocks of the new
// program. Array uniforms come back with "[0]" behind their name.
void Shader::readNeeds() {
    // Active uniforms are those the linker kept: one that is declared but never used is not
    // reported and asks for no parameter.
    GLint count = 0;
    glGetProgramiv(program->id, GL_ACTIVE_UNIFORMS, &count);
    logger->debug("%d uniforms", count);
    paramNames.clear();
    for (GLint index = 0; index < count; ++index) {
        char nameBuffer[kUniformNameBytes] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program->id, GLuint(index), kUniformNameBytes, &length, &size, &type, nameBuffer);
        std::string name(nameBuffer, size_t(length));
        if (name.size() >= 2 && hasParamPrefix(name)) paramNames.push_back(name);
    }
    GLint blockCount = 0;
    glGetProgramiv(program->id, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
    uniformBlockNames.clear();
    for (GLint index = 0; index < blockCount; ++index) {
        char nameBuffer[kUniformNameBytes] = {};
        GLsizei length = 0;
        glGetActiveUniformBlockName(program->id, GLuint(index), kUniformNameBytes, &length, nameBuffer);
        uniformBlockNames.emplace_back(nameBuffer, size_t(length));
    }
}

bool Shader::declaresBlock(const std::string& name) const {
    for (const std::string& block : uniformBlockNames)
        if (block == name) return true;
    return false;
}

// Ids start at 1 and are not handed out again after a removal. Shaders built earlier are not
// reported to a new listener until they build again.
int assets::addShaderBuildListener(ShaderBuildListener listener) {
    buildListeners.emplace_back(nextListenerId, std::move(listener));
    return nextListenerId++;
}

// An id that is not in the list does nothing. Erasing keeps the order of the rest.
void assets::removeShaderBuildListener(int id) {
    for (auto it = buildListeners.begin(); it != buildListeners.end(); ++it)
        if (it->first == id) {
            buildListeners.erase(it);
            return;
        }
}

std::string Shader::name() const {
    return fsys::baseName(file.getName());
}

void Shader::use() const {
    if (program) {
        glUseProgram(program->id);
        return;
    }
    // Drawing with a shader whose build failed draws nothing; say so once instead of every frame.
    if (!reportedMissingProgram)
        logger->warning("Shader '%s' has no program (its build failed); drawing with it shows nothing",
                        file.getName().c_str());
    reportedMissingProgram = true;
    // Unbinds whatever program was current, so the draw does not go through another shader's
    // program.
    glUseProgram(0);
}

GLint Shader::uniformLocation(const std::string& name) const {
    auto found = locations.find(name);
    if (found != locations.end()) return found->second;
    // Not cached: this -1 means no program yet, not a missing name.
    if (!program) return -1;
    GLint location = glGetUniformLocation(program->id, name.c_str());
    locations.emplace(name, location);
    return location;
}

GLint Shader::uniformBlockIndex(const std::string& name) const {
    auto found = blockIndices.find(name);
    if (found != blockIndices.end()) return found->second;
    if (!program) return -1;
    GLuint index = glGetUniformBlockIndex(program->id, name.c_str());
    // GL reports a missing block as the largest unsigned value; it becomes -1 to match
    // uniformLocation.
    GLint cached = index == GL_INVALID_INDEX ? -1 : GLint(index);
    blockIndices.emplace(name, cached);
    return cached;
}

// glUniform calls write to the program in use, whichever that is, while the location comes from
// this shader; call use() first.
void Shader::setUniform(const std::string& name, float value) const {
    GLint location = uniformLocation(name);
    if (location != -1) glUniform1f(location, value);
}

void Shader::setUniform(const std::string& name, const glm::vec4& value) const {
    GLint location = uniformLocation(name);
    if (location != -1) glUniform4f(location, value.x, value.y, value.z, value.w);
}

// Samplers accept only the integer call. The argument's type picks the overload, so a float
// uniform needs 0.0f: a plain 0 lands here and GL rejects it.
void Shader::setUniform(const std::string& name, int value) const {
    GLint location = uniformLocation(name);
    if (location != -1) glUniform1i(location, value);
}

void Shader::applyParams(const ParamMap& params) const {
    if (!program) return;
    for (const auto& [name, value] : params) {
        // At least one character must follow the prefix: "p_a" passes, "p_" is skipped.
        if (name.size() < 3 || !hasParamPrefix(name)) continue;
        GLint location = uniformLocation(name);
        if (location != -1) glUniform1f(location, value);
    }
}

bool ShaderMap::load(const std::string& file) {
    std::string path = dataDirectory + file;
    logger->print("Loading shader: %s", path.c_str());
    auto shader = std::make_unique<Shader>(path);
    // Taken before the call below, because the shader is moved away there and the order in which
    // arguments are evaluated is not fixed.
    std::string shaderName = shader->name();
    add(std::move(shader), shaderName);
    // Also true when the build failed: the shader is added without a program, and a later build()
    // can still give it one.
    return true;
}
