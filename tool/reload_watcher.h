// Live reload for the developer program: watches the data folders (shaders with everything they
// include, materials, textures, sync tracks) and the timeline source, and reloads exactly what
// changed once a save has settled. A shader or material that fails keeps its last good version on
// screen and its error stays listed here until the file loads again.
//
//   ReloadWatcher watcher(player, {"tools/timeline/mokvart.timeline", compilerPath});
//   every frame: watcher.poll(secondsNow);
#pragma once

#include "platform/file_stamp.h"

#include <map>
#include <string>
#include <vector>

class DemoPlayer;

struct ReloadSources {
    std::string timelineSource;   // the timeline text; empty or missing: not watched
    std::string timelineCompiler; // the compiler program, run as: compiler TIMELINE SYNC_FOLDER
};

class ReloadWatcher {
public:
    // Looks twice per poll interval: a change is acted on when the file looks the same on the next
    // look, so a save in progress is not read half written.
    static constexpr double kPollSeconds = 0.2;

    // Takes the current state of every watched file as the loaded one.
    ReloadWatcher(DemoPlayer& player, ReloadSources sources);

    // Looks for changes when `nowSeconds` is at least kPollSeconds after the last look.
    void poll(double nowSeconds);

    // What failed to reload, by file (relative to the data root, or the timeline's own path), with
    // the messages that say why.
    const std::map<std::string, std::string>& problems() const { return failed; }
    // Successful reloads so far.
    int reloads() const { return reloadCount; }

private:
    using Stamps = std::map<std::string, fsys::FileStamp>; // by path relative to the data root

    void look(Stamps& now) const;
    std::vector<std::string> settledChanges(const Stamps& now);
    void reload(const std::vector<std::string>& changed);

    void reloadShaders(const std::vector<std::string>& changedFiles);
    void rebuildShader(const std::string& name);
    void loadNewShader(const std::string& file);
    void reloadMaterial(const std::string& file);
    void reloadTexture(const std::string& file);
    void reloadTrack(const std::string& file);
    std::string loadTrack(const std::string& file);
    void compileTimeline();
    void reloadChangedTracksNow();

    void succeeded(const std::string& file, const char* what);
    void failedWith(const std::string& file, const std::string& why);

    DemoPlayer& player;
    ReloadSources sources;
    double lastLook = -1e9;
    Stamps known;   // the state everything was last loaded from
    Stamps pending; // changed since, waiting for one more identical look
    std::map<std::string, std::vector<std::string>> shaderFiles; // shader name -> files its text is made of
    std::map<std::string, std::string> failed;
    int reloadCount = 0;
};
