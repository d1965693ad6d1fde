// Change detection by file stamps, then one reload step per kind of file. Order within a look:
// the timeline (its compiler rewrites the tracks), textures, shaders, materials (which name shaders
// and textures), tracks. Each step checks what would be fatal at start-up before it hands a file to
// the loaders, so a half-typed file is reported instead of ending the program.
#include "tool/reload_watcher.h"

#include "app/logger.h"
#include "assets/asset_map.h"
#include "assets/image_decoder.h"
#include "assets/shader.h"
#include "assets/shader_processor.h"
#include "assets/texture.h"
#include "platform/fsys.h"
#include "platform/subprocess.h"
#include "sync/data.h"
#include "sync/demo_player.h"
#include "tool/log_ring.h"

#include <algorithm>
#include <iterator>
#include <set>

static constexpr const char* kWatchedFolders[] = {"shaders/", "materials/", "textures/", "sync/"};
static constexpr const char kTrackPrefix[] = "sync/trak_";
static constexpr const char kTrackSuffix[] = ".track";
static constexpr double kCompilerTimeoutSeconds = 20.0;

static bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

static bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Folders the asset maps load without recursion: a file in a subfolder is not an asset of its own.
static bool isTopLevelIn(const std::string& file, const std::string& folder) {
    return startsWith(file, folder) && file.find('/', folder.size()) == std::string::npos;
}

static bool isTrackFile(const std::string& file) {
    return isTopLevelIn(file, "sync/") && startsWith(file, kTrackPrefix) && endsWith(file, kTrackSuffix);
}

static std::string joinLines(const std::vector<tool::LoggedLine>& lines) {
    std::string text;
    for (const tool::LoggedLine& line : lines) {
        if (!text.empty()) text += '\n';
        text += line.text;
    }
    return text;
}

static std::vector<tool::LoggedLine> warningsOf(const std::vector<tool::LoggedLine>& lines) {
    std::vector<tool::LoggedLine> warnings;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(warnings),
                 [](const tool::LoggedLine& line) { return line.level == LogLevel::Warning; });
    return warnings;
}

// The texture loader ends the program on an image it cannot decode; a file still being written is one.
// The check decodes with the loader's own decoder.
static bool imageDecodes(const std::string& fullPath) {
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    if (fsys::readWholeFile(fullPath, bytes, size) != fsys::ReadResult::Ok || bytes.empty()) return false;
    return DecodedPixels(bytes.data(), int64_t(bytes.size()), 4).pixels != nullptr;
}

ReloadWatcher::ReloadWatcher(DemoPlayer& player, ReloadSources sources)
    : player(player), sources(std::move(sources)) {
    tool::installLogRing();
    look(known);
    for (const auto& [name, shader] : assets::shaders.assetsByName)
        if (shader) shaderFiles[name] = assets::scanShaderIncludes(shader->file.getName()).files;
}

void ReloadWatcher::look(Stamps& now) const {
    for (const char* folder : kWatchedFolders) {
        std::vector<std::string> files;
        fsys::listFilesRecursive(fsys::buildDataPath(folder), files);
        for (const std::string& file : files) {
            std::string key = folder + file;
            now[key] = fsys::readFileStamp(fsys::buildDataPath(key));
        }
    }
    // A file that was there and is gone counts as a change too (a track deleted from the timeline).
    for (const auto& [key, stamp] : known)
        if (!now.count(key) && key != sources.timelineSource) now[key] = fsys::FileStamp();
    if (!sources.timelineSource.empty())
        now[sources.timelineSource] = fsys::readFileStamp(sources.timelineSource);
}

std::vector<std::string> ReloadWatcher::settledChanges(const Stamps& now) {
    std::vector<std::string> changed;
    for (const auto& [key, stamp] : now) {
        auto was = known.find(key);
        if (was != known.end() && was->second == stamp) {
            pending.erase(key);
            continue;
        }
        auto waiting = pending.find(key);
        if (waiting == pending.end() || waiting->second != stamp) {
            pending[key] = stamp;
            continue;
        }
        pending.erase(waiting);
        known[key] = stamp;
        changed.push_back(key);
    }
    return changed;
}

void ReloadWatcher::poll(double nowSeconds) {
    if (nowSeconds - lastLook < kPollSeconds) return;
    lastLook = nowSeconds;
    Stamps now;
    look(now);
    std::vector<std::string> changed = settledChanges(now);
    if (!changed.empty()) reload(changed);
}

void ReloadWatcher::reload(const std::vector<std::string>& changed) {
    auto each = [&changed](auto&& accept, auto&& action) {
        for (const std::string& file : changed)
            if (accept(file)) action(file);
    };
    each([this](const std::string& f) { return f == sources.timelineSource; },
         [this](const std::string&) { compileTimeline(); });
    each([](const std::string& f) { return isTopLevelIn(f, "textures/"); },
         [this](const std::string& f) { reloadTexture(f); });
    std::vector<std::string> shaderFilesChanged;
    each([](const std::string& f) { return startsWith(f, "shaders/"); },
         [&shaderFilesChanged](const std::string& f) { shaderFilesChanged.push_back(f); });
    if (!shaderFilesChanged.empty()) reloadShaders(shaderFilesChanged);
    each([](const std::string& f) { return isTopLevelIn(f, "materials/"); },
         [this](const std::string& f) { reloadMaterial(f); });
    each(isTrackFile, [this](const std::string& f) { reloadTrack(f); });
}

void ReloadWatcher::succeeded(const std::string& file, const char* what) {
    ++reloadCount;
    if (failed.erase(file))
        logger->print("Reload: %s '%s' fixed", what, file.c_str());
    else
        logger->print("Reload: %s '%s' reloaded", what, file.c_str());
}

void ReloadWatcher::failedWith(const std::string& file, const std::string& why) {
    failed[file] = why;
    logger->warning("Reload: '%s' failed, the last good version stays: %s", file.c_str(), why.c_str());
}

// Every shader whose text is made of a changed file is rebuilt once, however many of its files
// changed; a new file at the top of the folder becomes a new shader.
void ReloadWatcher::reloadShaders(const std::vector<std::string>& changedFiles) {
    std::set<std::string> affected;
    for (const std::string& changed : changedFiles) {
        bool used = false;
        for (const auto& [name, files] : shaderFiles) {
            if (std::find(files.begin(), files.end(), changed) == files.end()) continue;
            affected.insert(name);
            used = true;
        }
        if (!used && isTopLevelIn(changed, "shaders/") && !assets::shaders.find(fsys::baseName(changed)) &&
            fsys::readFileStamp(fsys::buildDataPath(changed)).exists())
            loadNewShader(changed);
    }
    for (const std::string& name : affected) rebuildShader(name);
}

void ReloadWatcher::rebuildShader(const std::string& name) {
    Shader* shader = assets::shaders.find(name);
    if (!shader) return;
    const std::string file = shader->file.getName();
    ShaderIncludeScan scan = assets::scanShaderIncludes(file);
    // Keep watching the old files as well while the new list is incomplete, so fixing a broken
    // include is seen wherever the fix is made.
    std::vector<std::string>& watched = shaderFiles[name];
    for (const std::string& f : scan.files)
        if (std::find(watched.begin(), watched.end(), f) == watched.end()) watched.push_back(f);
    if (!scan.problem.empty()) {
        failedWith(file, scan.problem);
        return;
    }
    watched = scan.files;
    size_t mark = tool::loggedLineCount();
    if (shader->build()) {
        succeeded(file, "shader");
        return;
    }
    failedWith(file, joinLines(tool::loggedLinesSince(mark)));
}

void ReloadWatcher::loadNewShader(const std::string& file) {
    ShaderIncludeScan scan = assets::scanShaderIncludes(file);
    if (!scan.problem.empty()) {
        failedWith(file, scan.problem);
        return;
    }
    size_t mark = tool::loggedLineCount();
    assets::shaders.load(file.substr(std::string("shaders/").size()));
    Shader* shader = assets::shaders.find(fsys::baseName(file));
    shaderFiles[fsys::baseName(file)] = scan.files;
    if (shader && shader->program)
        succeeded(file, "shader");
    else
        failedWith(file, joinLines(tool::loggedLinesSince(mark)));
}

void ReloadWatcher::reloadMaterial(const std::string& file) {
    if (!fsys::readFileStamp(fsys::buildDataPath(file)).exists()) return; // deleted: keep what is loaded
    size_t mark = tool::loggedLineCount();
    bool stored = assets::materials.load(file.substr(std::string("materials/").size()));
    std::vector<tool::LoggedLine> warnings = warningsOf(tool::loggedLinesSince(mark));
    if (stored && warnings.empty())
        succeeded(file, "material");
    else
        failedWith(file, warnings.empty() ? "the material was not stored" : joinLines(warnings));
}

void ReloadWatcher::reloadTexture(const std::string& file) {
    const std::string fullPath = fsys::buildDataPath(file);
    if (!fsys::readFileStamp(fullPath).exists()) return;
    if (!imageDecodes(fullPath)) {
        failedWith(file, "the image cannot be decoded");
        return;
    }
    if (assets::textures.load(file.substr(std::string("textures/").size()))) succeeded(file, "texture");
}

// A track the player has opened gets its keys again (none when its file is gone); a new file's name
// becomes a parameter, which the player opens on its next update. Returns what went wrong, if anything.
std::string ReloadWatcher::loadTrack(const std::string& file) {
    const size_t prefix = sizeof kTrackPrefix - 1;
    const size_t suffix = sizeof kTrackSuffix - 1;
    std::string name = file.substr(prefix, file.size() - prefix - suffix);
    int index = sync_find_track(player.tracks, name.c_str());
    if (index < 0) {
        player.params.try_emplace(name, 0.0f);
        return std::string();
    }
    size_t mark = tool::loggedLineCount();
    sync_read_track_file(player.tracks->tracks[index], fsys::buildDataPath(file).c_str());
    return joinLines(warningsOf(tool::loggedLinesSince(mark)));
}

void ReloadWatcher::reloadTrack(const std::string& file) {
    std::string problem = loadTrack(file);
    if (problem.empty())
        succeeded(file, "track");
    else
        failedWith(file, problem);
}

void ReloadWatcher::compileTimeline() {
    const std::string& file = sources.timelineSource;
    std::vector<std::string> argv = {sources.timelineCompiler, file, fsys::buildDataPath("sync")};
    platform::ProgramResult result = platform::runProgram(argv, kCompilerTimeoutSeconds);
    if (!result.started || result.status != 0) {
        failedWith(file, result.output.empty() ? "the timeline compiler failed" : result.output);
        return;
    }
    succeeded(file, "timeline");
    reloadChangedTracksNow();
}

// The compiler has finished writing: its tracks need no settling look, and one line says it all.
void ReloadWatcher::reloadChangedTracksNow() {
    Stamps now;
    look(now);
    int reloaded = 0;
    for (const auto& [key, stamp] : now) {
        auto was = known.find(key);
        if (!isTrackFile(key) || (was != known.end() && was->second == stamp)) continue;
        known[key] = stamp;
        pending.erase(key);
        std::string problem = loadTrack(key);
        if (!problem.empty()) {
            failedWith(key, problem);
            continue;
        }
        failed.erase(key);
        ++reloaded;
    }
    reloadCount += reloaded;
    logger->print("Reload: %d tracks reloaded from the timeline", reloaded);
}
