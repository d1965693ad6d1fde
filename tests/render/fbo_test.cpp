// Framebuffers in a real context: which texture sits at which attachment point, the draw-buffer rule
// (also after a rebind), sampling parameters and mip chains, the viewport, release of every GL object,
// and the fatal messages.
#include "render/fbo.h"
#include "support/fatal.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The tests build framebuffers from lists of texture formats and compare the resulting OpenGL
// state with what the list calls for. Position in the list decides the attachment: colours take
// consecutive colour attachments from 0, and a depth format may only come last. The query helpers
// look at whatever framebuffer is bound at the time, so tests rely on the constructor leaving a
// new one bound, or bind it again first. The fixture makes sure a context exists and puts back the
// default framebuffer after each test.
constexpr int kSize = 32;

FboTextureFormat colour(GLenum internalFormat = GL_RGBA8, bool mipmaps = false) {
    return FboTextureFormat{internalFormat, GL_RGBA, GL_UNSIGNED_BYTE, kSize, kSize, mipmaps};
}

FboTextureFormat depth(GLenum internalFormat = GL_DEPTH_COMPONENT24) {
    return FboTextureFormat{internalFormat, GL_DEPTH_COMPONENT, GL_FLOAT, kSize, kSize, false};
}

// Asks for the object type first and returns 0 unless a texture is attached. Since 0 is never the
// name of a texture object, callers can compare with 0 to check that an attachment point is empty.
GLint attachedTexture(GLenum attachment) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    if (type != GL_TEXTURE) return 0;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    return name;
}

// Reads the draw-buffer slot of the framebuffer bound for drawing. The value starts at -1 because
// GL_NONE is 0, and a failed query would otherwise look like a disabled slot.
GLint drawBuffer(int i) {
    GLint value = -1;
    glGetIntegerv(GL_DRAW_BUFFER0 + i, &value);
    return value;
}

// Leaves the texture bound to GL_TEXTURE_2D on the active unit.
GLint textureParameter(const Texture& texture, GLenum parameter) {
    glBindTexture(GL_TEXTURE_2D, texture.id);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

class FboTest : public ::testing::Test {
protected:
    void SetUp() override { testgl::window(); }
    void TearDown() override { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
};

struct AttachmentCase {
    const char* name;
    std::vector<FboTextureFormat> formats;
    std::vector<GLint> drawBuffers; // GL_DRAW_BUFFER0, GL_DRAW_BUFFER1
    // Means that the last entry of formats is a depth format; the test derives the number of
    // colour attachments from it.
    bool hasDepth;
};

TEST_F(FboTest, AttachmentsAndDrawBuffersFollowTheFormatList) {
    const std::vector<AttachmentCase> cases = {
        {"one colour", {colour()}, {GL_COLOR_ATTACHMENT0, GL_NONE}, false},
        {"depth only", {depth()}, {GL_NONE, GL_NONE}, true},
        {"colour and depth", {colour(), depth(GL_DEPTH_COMPONENT32F)}, {GL_COLOR_ATTACHMENT0, GL_NONE}, true},
        {"two colours and depth",
         {colour(GL_RGBA32F), colour(GL_RGB10_A2), depth()},
         {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1},
         true},
        {"two colours",
         {colour(GL_R11F_G11F_B10F), colour()},
         {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1},
         false},
    };
    for (const AttachmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fbo fbo(kSize, kSize, c.formats);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), fbo.id) << "a new framebuffer is left bound";
        ASSERT_EQ(fbo.textures.size(), c.formats.size());

        // For two colours and depth this is 3 - 1 = 2, so the loop checks attachments 0 and 1. For
        // depth only it is 0 and the loop does not run.
        const size_t colourCount = c.formats.size() - (c.hasDepth ? 1 : 0);
        for (size_t i = 0; i < colourCount; ++i)
            EXPECT_EQ(attachedTexture(GLenum(GL_COLOR_ATTACHMENT0 + i)), GLint(fbo.texture(unsigned(i))->id));
        // The first colour attachment past the expected ones must be empty. In the depth-only case
        // that is attachment 0, which catches a depth texture placed among the colours.
        EXPECT_EQ(attachedTexture(GLenum(GL_COLOR_ATTACHMENT0 + colourCount)), 0);
        const GLint depthName = c.hasDepth ? GLint(fbo.texture(unsigned(c.formats.size() - 1))->id) : 0;
        EXPECT_EQ(attachedTexture(GL_DEPTH_ATTACHMENT), depthName);

        EXPECT_EQ(drawBuffer(0), c.drawBuffers[0]);
        EXPECT_EQ(drawBuffer(1), c.drawBuffers[1]);
        for (size_t i = 0; i < c.formats.size(); ++i) {
            glBindTexture(GL_TEXTURE_2D, fbo.texture(unsigned(i))->id);
            GLint internalFormat = 0, width = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            EXPECT_EQ(GLenum(internalFormat), c.formats[i].internalFormat);
            EXPECT_EQ(width, kSize);
        }
    }
}

// Clearing writes every enabled draw buffer, so after a rebind both attachments must turn red even
// though the draw buffers were switched off behind the framebuffer's back.
TEST_F(FboTest, BindReappliesDrawBuffersSoEveryAttachmentIsWritten) {
    Fbo fbo(kSize, kSize, {colour(), colour(), depth()});
    // Draw buffers are state of the bound framebuffer, so this must come before the unbind in
    // order to change fbo and not the default framebuffer.
    glDrawBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    fbo.bind(GL_FRAMEBUFFER);
    EXPECT_EQ(drawBuffer(0), GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(drawBuffer(1), GL_COLOR_ATTACHMENT1);
    glViewport(0, 0, kSize, kSize);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}) {
        // Selects the attachment that the next pixel read takes its data from; without it both
        // passes would read the same one.
        glReadBuffer(attachment);
        std::vector<uint8_t> pixel = testgl::readPixels(kSize / 2, kSize / 2, 1, 1);
        EXPECT_EQ(pixel, (std::vector<uint8_t>{255, 0, 0, 255})) << "attachment 0x" << std::hex << attachment;
    }
    // The read buffer is also stored per framebuffer, so this puts fbo back to reading its first
    // colour attachment.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

TEST_F(FboTest, DepthOnlyBindWritesNoColour) {
    Fbo fbo(kSize, kSize, {depth()});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Binding for drawing alone is enough here, since both the draw-buffer query and the status
    // check below look at the draw binding.
    fbo.bind(GL_DRAW_FRAMEBUFFER);
    EXPECT_EQ(drawBuffer(0), GL_NONE);
    EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(FboTest, SamplingParametersAndMipChain) {
    Fbo fbo(kSize, kSize, {colour(GL_RGBA8, true), colour(GL_RGBA8, false), depth()});
    const Texture& mipmapped = *fbo.texture(0);
    const Texture& plain = *fbo.texture(1);
    // Only the mipmap flag differs between the two colour textures, so it alone must decide the
    // minifying filter. Magnification and wrapping, checked below, are the same for all three
    // textures, depth included.
    EXPECT_EQ(textureParameter(mipmapped, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(plain, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    const Texture* depthTexture = fbo.texture(2);
    for (const Texture* texture : {&mipmapped, &plain, depthTexture}) {
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    }
    // The chain exists down to 1 x 1 right after construction.
    glBindTexture(GL_TEXTURE_2D, mipmapped.id);
    GLint lastLevelWidth = 0;
    // Widths halve from 32 at level 0 through 16, 8, 4 and 2 to 1 at level 5. A level that was not
    // created reports width 0.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 5, GL_TEXTURE_WIDTH, &lastLevelWidth);
    EXPECT_EQ(lastLevelWidth, 1);
}

TEST_F(FboTest, SetViewportUsesTheConstructionSize) {
    // The framebuffer is 20 x 10 while its texture is 32 x 32, so the viewport check can tell the
    // constructor's size from the texture's.
    Fbo fbo(20, 10, {colour()});
    fbo.setViewport();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 20, 10}));
}

TEST_F(FboTest, DestructionReleasesFramebufferAndTextures) {
    // Allocated by hand so that the test chooses the moment of destruction. The names are copied
    // out first because the object cannot be asked for them afterwards.
    auto* fbo = new Fbo(kSize, kSize, {colour(), depth()});
    const GLuint framebuffer = fbo->id;
    const GLuint colourTexture = fbo->texture(0)->id;
    const GLuint depthTexture = fbo->texture(1)->id;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    delete fbo;
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsTexture(colourTexture));
    EXPECT_FALSE(glIsTexture(depthTexture));
}

TEST_F(FboTest, FatalErrors) {
    EXPECT_FATAL(Fbo(kSize, kSize, {depth(), colour()}), "Depth component not last in format list");
    // Depth ahead of a colour breaks the order rule; in the next case the first of two depth
    // formats does, as it is not the last entry.
    EXPECT_FATAL(Fbo(kSize, kSize, {colour(), depth(GL_DEPTH_COMPONENT16), depth()}),
                 "Depth component not last in format list");
    // With one format only index 0 is valid, so 1 is the first index past the end; 7 below lies
    // well beyond it.
    EXPECT_FATAL(Fbo(kSize, kSize, {colour()}).texture(1), "Invalid texture index 1");
    EXPECT_FATAL(Fbo(kSize, kSize, {colour(), depth()}).texture(7), "Invalid texture index 7");
    // A zero-sized image cannot be attached.
    FboTextureFormat empty = colour();
    empty.width = 0;
    empty.height = 0;
    // 0x8CD6 is GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, so this error comes from the completeness
    // check and not from a check of the format list.
    EXPECT_FATAL(Fbo(kSize, kSize, {empty}), "Framebuffer not complete! Status: 0x8CD6");
    // An empty list has its own message and does not surface as a framebuffer status code.
    EXPECT_FATAL(Fbo(kSize, kSize, {}), "Framebuffer needs at least one attachment format");
}

} // namespace
