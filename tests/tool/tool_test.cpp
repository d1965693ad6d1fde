// The developer tool: what construction configures, that the settings file is never written, the
// ring buffer's offsets and capacity, and that the draw callback puts clipped pixels where the
// library's top-left coordinates say.
#include "support/fatal.h"
#include "support/gl_window.h"
#include "tool/tool.h"
#include "tool/tool_draw.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>
#include <vector>

namespace {

// F_OK asks just whether the path exists, and a relative path is looked up from the working
// directory the tests run in.
bool fileExists(const char* path) {
    return access(path, F_OK) == 0;
}

ImDrawVert vertex(float x, float y, ImVec2 uv, ImU32 colour) {
    return ImDrawVert{ImVec2(x, y), uv, colour};
}

} // namespace

TEST(Tool, ConstructionConfiguresTheLibraryAndNeverWritesSettings) {
    // These are ASSERTs because a file that is already there would make the same checks at the end
    // of the test fail for the wrong reason.
    ASSERT_FALSE(fileExists(kToolSettingsFile)) << "left over from an earlier run; delete it and rerun";
    ASSERT_FALSE(fileExists("imgui.ini")) << "left over from an earlier run; delete it and rerun";
    Window& window = testgl::window();
    {
        // The tool lives in an inner block so that its destructor has run before the checks that
        // follow the block.
        Tool tool(&window, nullptr);
        EXPECT_EQ(Tool::instance, &tool);
        EXPECT_EQ(tool.enabled, 1);
        EXPECT_EQ(tool.bufferView, 0);
        for (const std::string& text : tool.texts) EXPECT_TRUE(text.empty());

        const ImGuiIO& io = ImGui::GetIO();
        EXPECT_EQ(io.DisplaySize.x, 1280.0f);
        EXPECT_EQ(io.DisplaySize.y, 720.0f);
        EXPECT_STREQ(io.IniFilename, "imgui_config.ini");
        EXPECT_FLOAT_EQ(io.DeltaTime, 1.0f / 60.0f);
        // KeyMap is indexed by the library's key and holds the SDL scancode to look up in the key
        // state array. The scancodes are written as numbers, so a wrong constant in the mapping
        // cannot also slip into the expectation.
        const std::pair<ImGuiKey, int> keys[] = {
            {ImGuiKey_Tab, 43},     {ImGuiKey_LeftArrow, 80}, {ImGuiKey_RightArrow, 79},
            {ImGuiKey_UpArrow, 82}, {ImGuiKey_DownArrow, 81}, {ImGuiKey_Home, 74},
            {ImGuiKey_End, 77},     {ImGuiKey_Delete, 76},    {ImGuiKey_Backspace, 42},
            {ImGuiKey_Enter, 40},   {ImGuiKey_Escape, 41},    {ImGuiKey_A, 4},
            {ImGuiKey_C, 6},        {ImGuiKey_V, 25},         {ImGuiKey_X, 27},
            {ImGuiKey_Y, 28},       {ImGuiKey_Z, 29}};
        for (const auto& [key, scancode] : keys) EXPECT_EQ(io.KeyMap[key], scancode) << "key " << key;

        const tool::DrawState& draw = tool::drawState();
        EXPECT_TRUE(glIsTexture(draw.fontTexture));
        // TexID is an opaque pointer-sized handle. The GL texture name is widened through intptr_t
        // first, so that the cast to it does not change size.
        EXPECT_EQ(io.Fonts->TexID, reinterpret_cast<ImTextureID>(static_cast<intptr_t>(draw.fontTexture)));
        EXPECT_TRUE(glIsProgram(draw.program));
        EXPECT_TRUE(glIsBuffer(draw.vertexBuffer));
        EXPECT_NE(draw.vertexArray, 0u); // a name only; it becomes an object when first bound
        for (GLint location : {draw.positionLocation, draw.uvLocation, draw.colourLocation})
            EXPECT_GE(location, 0);
        GLint64 size = 0;
        // The size query works on the buffer bound to the target, not on a name, so the vertex
        // buffer has to be bound first.
        glBindBuffer(GL_ARRAY_BUFFER, draw.vertexBuffer);
        glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(size, 1 << 20);

        // The text goes in through the library's callback and is read back both through its
        // counterpart and from SDL, which shows that the callbacks reach the system clipboard and
        // not a private copy.
        io.SetClipboardTextFn(io.ClipboardUserData, "MOKVART tool clipboard");
        EXPECT_STREQ(io.GetClipboardTextFn(io.ClipboardUserData), "MOKVART tool clipboard");
        EXPECT_STREQ(SDL_GetClipboardText(), "MOKVART tool clipboard");
    }
    EXPECT_EQ(Tool::instance, nullptr);
    // The draw state is read after the tool is gone. glIsBuffer is false for a deleted name as
    // well as for 0, so the check holds whether or not the field was reset.
    EXPECT_FALSE(glIsBuffer(tool::drawState().vertexBuffer));
    EXPECT_FALSE(fileExists(kToolSettingsFile));
    EXPECT_FALSE(fileExists("imgui.ini"));
}

TEST(ToolRingBuffer, UploadsAdvanceByTheReserveAndWrapByOrphaning) {
    Tool tool(&testgl::window(), nullptr);
    // The vertices carry non-zero data so that the later comparison can tell a real upload from an
    // empty buffer.
    std::vector<ImDrawVert> vertices(52427, vertex(1, 2, ImVec2(0.5f, 0.25f), 0xff00ff00));
    // 10 vertices are 200 bytes; the reserve adds 200 % 64 = 8.
    const GLintptr first = tool::uploadVertices(vertices.data(), 10);
    EXPECT_EQ(first, 0);
    // The offset returned is where this upload starts, so the second one shows how much the first
    // reserved: 200 + 8 = 208 bytes.
    EXPECT_EQ(tool::uploadVertices(vertices.data(), 10), 208);
    // 52427 vertices reserve 1048568 bytes: they fit only after the ring restarts at 0.
    EXPECT_EQ(tool::uploadVertices(vertices.data(), 52427), 0);
    // At 20 bytes a vertex the data is 1048540 bytes, and the reserve adds 1048540 % 64 = 28. That
    // leaves 8 bytes of the 1048576 in the buffer. Reading from offset 0 confirms that the data
    // went where the returned offset says.
    std::vector<ImDrawVert> readBack(52427);
    glBindBuffer(GL_ARRAY_BUFFER, tool::drawState().vertexBuffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 52427 * 20, readBack.data());
    EXPECT_EQ(std::memcmp(readBack.data(), vertices.data(), 52427 * 20), 0);
    // Even 3 vertices (120 bytes reserved) no longer fit behind them.
    EXPECT_EQ(tool::uploadVertices(vertices.data(), 3), 0);
}

// One vertex more than the largest upload in the previous test: 52428 vertices are 1048560 bytes,
// and the extra 48 make 1048608, above the buffer's 1048576. Restarting the ring cannot help, so
// the assertion has to stop it.
TEST(ToolRingBufferDeathTest, AnUploadAsLargeAsTheBufferIsFatal) {
    EXPECT_FATAL(
        {
            Tool tool(&testgl::window(), nullptr);
            std::vector<ImDrawVert> vertices(52428);
            tool::uploadVertices(vertices.data(), 52428);
        },
        "Assertion failed: aligned < vbo_size\\[0\\]");
}

TEST(ToolDrawCallback, DrawsInTopLeftCoordinatesInsideTheClipRectangle) {
    Window& window = testgl::window();
    Tool tool(&window, nullptr);
    GLuint target = 0, framebuffer = 0;
    // The target is 1280 by 720, the same as the display size the tool reports to the library, so
    // one library unit covers one pixel and probes can use the rectangle coordinates directly.
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1280, 720, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, 1280, 720);
    // Black is the reference for pixels that must stay untouched: the probes expect red and green
    // to be 0 wherever nothing was drawn.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // A red rectangle from (100, 100) to (300, 200), clipped at x = 200, and a second command with a
    // green one below it, drawn from the running vertex index.
    ImDrawList list(ImGui::GetDrawListSharedData());
    // This texture coordinate points at a white texel of the font atlas, so multiplying by it
    // leaves the vertex colour as it is.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImU32 red = IM_COL32(255, 0, 0, 255), green = IM_COL32(0, 255, 0, 255);
    for (auto [x0, y0, x1, y1, colour] :
         {std::tuple{100.f, 100.f, 300.f, 200.f, red}, std::tuple{100.f, 300.f, 300.f, 400.f, green}}) {
        list.VtxBuffer.push_back(vertex(x0, y0, white, colour));
        list.VtxBuffer.push_back(vertex(x1, y0, white, colour));
        list.VtxBuffer.push_back(vertex(x1, y1, white, colour));
        list.VtxBuffer.push_back(vertex(x0, y1, white, colour));
    }
    // Each rectangle is two triangles over its four corners, which were pushed clockwise from the
    // top left. Base 4 makes the second set 4, 5, 6, 4, 6, 7, because both rectangles share one
    // vertex array.
    for (ImDrawIdx base : {0, 4})
        for (ImDrawIdx k : {0, 1, 2, 0, 2, 3}) list.IdxBuffer.push_back(ImDrawIdx(base + k));
    // ClipRect holds the left, top, right and bottom edges, not a width and height. The second
    // command starts at index 6, just behind the six indices of the first, so ignoring IdxOffset
    // would draw the red rectangle twice.
    ImDrawCmd clipped, whole;
    clipped.ClipRect = ImVec4(0, 0, 200, 720);
    clipped.ElemCount = 6;
    whole.ClipRect = ImVec4(0, 0, 1280, 720);
    whole.ElemCount = 6;
    whole.IdxOffset = 6;
    list.CmdBuffer.push_back(clipped);
    list.CmdBuffer.push_back(whole);
    // The draw data just points at the list on the stack, so both must stay alive until the draw
    // call returns.
    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    tool::drawCommandLists(&data);

    // Rows are read bottom-up: library y maps to 719 - y.
    struct Probe {
        int x, y;
        uint8_t r, g;
    };
    // In order: inside the red rectangle, inside it but right of the clip edge at 200, in the gap
    // between the rectangles, inside the green one at an x that the first command's clip would
    // have cut off, and left of both.
    const Probe probes[] = {
        {150, 150, 255, 0}, {250, 150, 0, 0}, {150, 250, 0, 0}, {250, 350, 0, 255}, {50, 150, 0, 0}};
    for (const Probe& p : probes) {
        std::vector<uint8_t> pixel = testgl::readPixels(p.x, 719 - p.y, 1, 1);
        EXPECT_EQ(pixel[0], p.r) << p.x << "," << p.y;
        EXPECT_EQ(pixel[1], p.g) << p.x << "," << p.y;
    }
    // A scissor test left on would also restrict the clears and draws of whatever renders next.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
}
