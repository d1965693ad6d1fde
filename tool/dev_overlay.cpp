// One Dear ImGui window over the demo, drawn through the Tool's own draw objects (tool_draw), so the
// overlay needs no backend beyond what the Tool already makes. Input arrives as plain values from the
// program; the library never sees an SDL event.
#include "tool/dev_overlay.h"

#include "tool/log_ring.h"
#include "tool/tool_draw.h"

#include <algorithm>
#include <cstring>
#include <epoxy/gl.h>
#include <imgui.h>
#include <vector>

namespace {

const ImVec4 kProblemColour(1.0f, 0.45f, 0.4f, 1.0f);
const ImVec4 kWarningColour(1.0f, 0.85f, 0.3f, 1.0f);
constexpr float kPanelWidth = 430.0f;
constexpr float kMargin = 10.0f;

// GL switches the overlay changes and gives back.
struct SavedSwitches {
    // These initialisers run when the object is created, so it must exist before the first GL
    // change it is meant to undo.
    GLboolean blend = glIsEnabled(GL_BLEND);
    GLboolean cull = glIsEnabled(GL_CULL_FACE);
    GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint blendSource = 0;
    GLint blendDestination = 0;
    SavedSwitches() {
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);
    }
    static void set(GLenum what, GLboolean on) { on ? glEnable(what) : glDisable(what); }
    ~SavedSwitches() {
        set(GL_BLEND, blend);
        set(GL_CULL_FACE, cull);
        set(GL_DEPTH_TEST, depth);
        set(GL_SCISSOR_TEST, scissor);
        glBlendFunc(GLenum(blendSource), GLenum(blendDestination));
    }
};

} // namespace

void DevOverlay::keyEvent(int scancode, bool down, bool shift, bool ctrl, bool alt) {
    ImGuiIO& io = ImGui::GetIO();
    // The scancode is used directly as an index, so one outside the array is dropped; the modifier
    // flags below are still updated.
    if (scancode >= 0 && scancode < int(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[scancode] = down;
    io.KeyShift = shift;
    io.KeyCtrl = ctrl;
    io.KeyAlt = alt;
}

void DevOverlay::textEvent(const char* utf8) {
    ImGui::GetIO().AddInputCharactersUTF8(utf8);
}

void DevOverlay::mouseMoveEvent(float x, float y) {
    ImGui::GetIO().MousePos = ImVec2(x, y);
}

void DevOverlay::mouseButtonEvent(int button, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    if (button >= 0 && button < int(IM_ARRAYSIZE(io.MouseDown))) io.MouseDown[button] = down;
}

void DevOverlay::mouseWheelEvent(float dy) {
    // Adds rather than assigns, so several wheel events between two frames sum up; ImGui clears
    // the total when the frame ends.
    ImGui::GetIO().MouseWheel += dy;
}

bool DevOverlay::wantsKeyboard() const {
    // ImGui refreshes WantTextInput in NewFrame, so the flag can be stale while no frames are
    // built; testing `visible` keeps a hidden panel from claiming keys.
    return visible && ImGui::GetIO().WantTextInput;
}

// A ring: after slot 119 the next write goes to slot 0 and replaces the oldest value, while the
// count stays at 120.
void DevOverlay::noteFrameTime(float milliseconds) {
    frameTimes[size_t(nextFrameTime)] = milliseconds;
    nextFrameTime = (nextFrameTime + 1) % kFrameHistory;
    frameTimeCount = std::min(frameTimeCount + 1, kFrameHistory);
}

void DevOverlay::drawTransport(const DevOverlayStatus& status) {
    ImGui::Text("time %8.3f s   bar:beat %d:%d   row %.1f", status.seconds, status.bar, status.beat,
                status.row);
    ImGui::Text("scene %s", status.scene.c_str());
    if (status.looping)
        ImGui::Text("%s, looping bars %d-%d", status.paused ? "paused" : "playing", status.loopFromBar,
                    status.loopToBar);
    else
        ImGui::TextUnformatted(status.paused ? "paused" : "playing");
}

void DevOverlay::drawFrameTimes() {
    if (frameTimeCount == 0) return;
    // Adding kFrameHistory before the modulo keeps the index from going negative: with
    // nextFrameTime at 0 the newest value is in slot 119.
    const int last = (nextFrameTime + kFrameHistory - 1) % kFrameHistory;
    const float latest = frameTimes[size_t(last)];
    ImGui::Text("frame %.1f ms (%.1f fps)", latest, latest > 0.0f ? 1000.0f / latest : 0.0f);
    // The history in time order: the oldest kept value first.
    const int first = frameTimeCount < kFrameHistory ? 0 : nextFrameTime;
    // A lower bound of 0 keeps bar heights comparable, while FLT_MAX lets ImGui take the upper
    // bound from the data.
    ImGui::PlotLines("##frametimes", frameTimes.data(), frameTimeCount, first, nullptr, 0.0f, FLT_MAX,
                     ImVec2(ImGui::GetContentRegionAvail().x, 48.0f));
}

void DevOverlay::drawParameters(const ParamMap& params) {
    // Sorted afresh each frame from a copy, by name first, so rows keep their places while values
    // change.
    std::vector<std::pair<std::string, float>> sorted(params.begin(), params.end());
    std::sort(sorted.begin(), sorted.end());
    ImGui::Text("parameters (%zu)", sorted.size());
    ImGui::SetNextItemWidth(-1.0f);
    // ImGui edits the member array in place, so the filter lasts between frames and holds at most
    // 127 bytes plus the terminator.
    ImGui::InputTextWithHint("##filter", "filter", filter.data(), filter.size());
    // Takes 60% of the height left, but at least 120 pixels, leaving room for the problems below:
    // 500 left gives 300, 150 left gives 120.
    const float listHeight = std::max(120.0f, ImGui::GetContentRegionAvail().y * 0.6f);
    // EndTable may only follow a BeginTable that returned true, hence the early return.
    if (!ImGui::BeginTable("##params", 2, ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg,
                           ImVec2(0.0f, listHeight)))
        return;
    for (const auto& [name, value] : sorted) {
        // An empty filter lets every name through; otherwise it is a case-sensitive substring
        // match.
        if (filter[0] && name.find(filter.data()) == std::string::npos) continue;
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::TextUnformatted(name.c_str());
        ImGui::TableSetColumnIndex(1);
        ImGui::Text("%.4f", double(value));
    }
    ImGui::EndTable();
}

void DevOverlay::drawProblems(const std::map<std::string, std::string>& reloadProblems) {
    if (!reloadProblems.empty()) {
        ImGui::Separator();
        ImGui::TextColored(kProblemColour, "reload errors (the last good version stays on screen)");
        for (const auto& [file, message] : reloadProblems) {
            ImGui::TextColored(kProblemColour, "%s", file.c_str());
            ImGui::TextWrapped("%s", message.c_str());
        }
    }
    // These point into the log ring itself, so nothing may be logged before the last loop is done:
    // a full ring drops its oldest line.
    std::vector<const tool::LoggedLine*> warnings;
    for (const tool::LoggedLine& line : tool::loggedLines())
        if (line.level == LogLevel::Warning) warnings.push_back(&line);
    if (warnings.empty()) return;
    ImGui::Separator();
    ImGui::TextColored(kWarningColour, "last warnings");
    // Comparing before subtracting avoids unsigned wrap-around: 11 warnings start at index 3 and
    // show the last 8, while 5 start at 0.
    size_t first = warnings.size() > size_t(kWarningsShown) ? warnings.size() - kWarningsShown : 0;
    // Passing the message through "%s" keeps a percent sign in it from being read as a format.
    for (size_t i = first; i < warnings.size(); ++i) ImGui::TextWrapped("%s", warnings[i]->text.c_str());
}

void DevOverlay::draw(const DevOverlayStatus& status, const ParamMap& params,
                      const std::map<std::string, std::string>& reloadProblems, int width, int height,
                      float deltaSeconds) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    // ImGui needs a positive time step, so a zero or negative one becomes a sixtieth of a second.
    io.DeltaTime = deltaSeconds > 0.0f ? deltaSeconds : 1.0f / 60.0f;
    io.IniFilename = nullptr; // the overlay keeps no settings between runs
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(kMargin, kMargin), ImGuiCond_Always);
    // Set every frame so the panel follows the window: 1280 x 720 gives 430 x 700, and a width of
    // 400 gives 380.
    ImGui::SetNextWindowSize(
        ImVec2(std::min(kPanelWidth, float(width) - 2 * kMargin), float(height) - 2 * kMargin),
        ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("MOKVART developer", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    drawTransport(status);
    drawFrameTimes();
    ImGui::Separator();
    drawParameters(params);
    drawProblems(reloadProblems);
    ImGui::End();
    ImGui::Render();

    // Render only prepares draw lists, so saving here still precedes the overlay's drawing; the
    // destructor restores the switches on return. The viewport is not among them and stays as set
    // below.
    SavedSwitches saved;
    glViewport(0, 0, width, height);
    tool::drawCommandLists(ImGui::GetDrawData());
}
