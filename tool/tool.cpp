// The developer tool object: library context and configuration (display size, settings file name,
// frame time, key map, SDL clipboard, font texture) plus the draw objects of tool_draw. It never
// starts an interface frame, which is also what keeps the library from touching its settings file.
#include "tool/tool.h"

#include "platform/window.h"
#include "tool/tool_draw.h"

#include <SDL2/SDL.h>
#include <imgui.h>

Tool* Tool::instance = nullptr;

namespace {

// The interface's editing and navigation keys, in the library's key order, as SDL scancodes.
struct KeyBinding {
    ImGuiKey key;
    SDL_Scancode scancode;
};
constexpr KeyBinding kKeyMap[] = {
    {ImGuiKey_Tab, SDL_SCANCODE_TAB},
    {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
    {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
    {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
    {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
    {ImGuiKey_Home, SDL_SCANCODE_HOME},
    {ImGuiKey_End, SDL_SCANCODE_END},
    {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
    {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
    {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
    {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
    {ImGuiKey_A, SDL_SCANCODE_A},
    {ImGuiKey_C, SDL_SCANCODE_C},
    {ImGuiKey_V, SDL_SCANCODE_V},
    {ImGuiKey_X, SDL_SCANCODE_X},
    {ImGuiKey_Y, SDL_SCANCODE_Y},
    {ImGuiKey_Z, SDL_SCANCODE_Z},
};

// SDL hands out a copy the caller must free; the library only reads it until its next request.
char* lastClipboardText = nullptr;

const char* getClipboardText(void*) {
    SDL_free(lastClipboardText);
    lastClipboardText = SDL_GetClipboardText();
    return lastClipboardText;
}

void setClipboardText(void*, const char* text) {
    SDL_SetClipboardText(text);
}

} // namespace

Tool::Tool(Window* window, DemoPlayer* player) : window(window), player(player) {
    instance = this;
    ImGui::CreateContext();
    tool::makeDrawObjects();
    configureLibrary();
}

Tool::~Tool() {
    tool::destroyDrawBuffers();
    // No frame ever ran, so the library has no settings to save; clearing the name makes sure.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::DestroyContext();
    SDL_free(lastClipboardText);
    lastClipboardText = nullptr;
    if (instance == this) instance = nullptr;
}

void Tool::configureLibrary() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(window->width()), float(window->height()));
    io.IniFilename = kToolSettingsFile;
    io.DeltaTime = 1.0f / 60.0f;
    for (const KeyBinding& binding : kKeyMap) io.KeyMap[binding.key] = binding.scancode;

    // The library no longer takes a draw callback; a renderer names itself and is handed the draw
    // data by whoever renders a frame, which here is nobody.
    io.BackendRendererName = "mokvart_tool_draw";
    io.BackendPlatformName = "mokvart_sdl";
    io.GetClipboardTextFn = getClipboardText;
    io.SetClipboardTextFn = setClipboardText;
    io.ClipboardUserData = nullptr;

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    GLuint texture = tool::makeFontTexture(pixels, width, height);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
    io.Fonts->ClearTexData(); // the pixels live in the texture now
}
