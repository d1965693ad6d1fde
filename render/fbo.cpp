// Framebuffer construction, binding with its draw-buffer setting, and attachment access. The demo
// builds its framebuffers once at start-up; nothing here resizes or re-creates attachments.
#include "render/fbo.h"

#include "app/logger.h"

bool isDepthFormat(GLenum internalFormat) {
    switch (internalFormat) {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
    case GL_DEPTH_COMPONENT32F:
        return true;
    default:
        return false;
    }
}

static int countColourRecords(const std::vector<FboTextureFormat>& formats) {
    int count = 0;
    for (const FboTextureFormat& format : formats)
        if (!isDepthFormat(format.internalFormat)) ++count;
    return count;
}

Fbo::Fbo(int width, int height, const std::vector<FboTextureFormat>& formats)
    : width(width), height(height), formats(formats) {
    // Every later step reads the last record; a list without one describes no framebuffer at all.
    if (formats.empty()) logger->error("Framebuffer needs at least one attachment format");
    drawBuffers = std::make_unique<GLenum[]>(size_t(countColourRecords(formats)));
    glGenFramebuffers(1, &id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);

    int colourCount = 0;
    for (size_t i = 0; i < formats.size(); ++i) makeAttachment(i, colourCount);

    applyDrawBuffers();
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) logger->error("Framebuffer not complete! Status: 0x%X", status);
}

// Creates the texture of record `index`, sets its sampling and attaches it; `colourCount` counts the
// colour records attached so far.
void Fbo::makeAttachment(size_t index, int& colourCount) {
    const FboTextureFormat& format = formats[index];
    const bool depth = isDepthFormat(format.internalFormat);
    textures.push_back(std::make_unique<Texture>(format.internalFormat, format.width, format.height,
                                                 format.format, format.type));
    Texture& texture = *textures.back();
    logger->debug("FBO Texture: 0x%X, %d x %d. Type: %s", format.internalFormat, format.width, format.height,
                  depth ? "DEPTH" : "COLOR");

    texture.bind(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    format.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (format.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);

    GLenum attachment;
    if (depth) {
        if (index != formats.size() - 1) logger->error("Depth component not last in format list");
        attachment = GL_DEPTH_ATTACHMENT;
    } else {
        attachment = GLenum(GL_COLOR_ATTACHMENT0 + colourCount);
        drawBuffers[size_t(colourCount)] = attachment;
        ++colourCount;
    }
    glFramebufferTexture(GL_FRAMEBUFFER, attachment, texture.id, 0);
}

// A depth-only framebuffer writes no colour; otherwise every colour attachment is written.
void Fbo::applyDrawBuffers() {
    const size_t count = formats.size();
    const bool lastIsDepth = isDepthFormat(formats.back().internalFormat);
    if (lastIsDepth && count == 1)
        glDrawBuffer(GL_NONE);
    else if (lastIsDepth)
        glDrawBuffers(GLsizei(count - 1), drawBuffers.get());
    else
        glDrawBuffers(GLsizei(count), drawBuffers.get());
}

Fbo::~Fbo() {
    glDeleteFramebuffers(1, &id);
    drawBuffers.reset();
    formats.clear();
    textures.clear();
}

void Fbo::bind(GLenum target) {
    glBindFramebuffer(target, id);
    applyDrawBuffers();
}

void Fbo::setViewport() {
    glViewport(0, 0, width, height);
}

Texture* Fbo::texture(unsigned index) {
    if (index >= textures.size()) logger->error("Invalid texture index %d", int(index));
    return textures[index].get();
}
