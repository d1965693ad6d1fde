// Off-screen framebuffers: one framebuffer object built from a list of attachment formats (colour
// attachments first, an optional depth attachment last) and owning the textures it draws into. No
// resizing, no stencil, no multisampling.
#pragma once

#include "assets/texture.h"

#include <epoxy/gl.h>
#include <memory>
#include <vector>

// One attachment: the texture's internal format, the upload's format and type (no pixels are ever
// passed), its size, and whether it gets a mip chain with trilinear minification.
struct FboTextureFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int32_t width;
    int32_t height;
    bool mipmaps;
};

// True for the depth-component internal formats; every other format is a colour attachment.
bool isDepthFormat(GLenum internalFormat);

class Fbo {
public:
    // Builds the framebuffer and leaves it bound to GL_FRAMEBUFFER. `width` and `height` only feed
    // setViewport; the attachment sizes come from the records. A depth record before the last position
    // or an incomplete framebuffer is fatal.
    Fbo(int width, int height, const std::vector<FboTextureFormat>& formats);
    // Deletes the framebuffer, then the attachment textures.
    ~Fbo();
    Fbo(const Fbo&) = delete;
    Fbo& operator=(const Fbo&) = delete;

    // Binds to `target` and re-applies the draw buffers, to whatever framebuffer is bound for drawing.
    void bind(GLenum target);
    // Viewport (0, 0, width, height).
    void setViewport();
    // The attachment texture of record `index`; an index past the last record is fatal.
    Texture* texture(unsigned index);

    std::vector<std::unique_ptr<Texture>> textures;
    int32_t width = 0;
    int32_t height = 0;
    GLuint id = 0;
    std::unique_ptr<GLenum[]> drawBuffers; // GL_COLOR_ATTACHMENT0 + k for each colour record k
    std::vector<FboTextureFormat> formats;

private:
    void makeAttachment(size_t index, int& colourCount);
    void applyDrawBuffers();
};
