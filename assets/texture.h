// OpenGL textures: a 2D texture decoded from an image file (optionally flipped, with mipmaps), an empty
// 2D texture for framebuffer attachments, and a 3D colour table cut from a strip of square slices.
// Textures never change after construction: no re-upload, no resize.
#pragma once

#include <cstdint>
#include <epoxy/gl.h>
#include <string>

class TextureBase {
public:
    TextureBase();          // generates `id`
    virtual ~TextureBase(); // deletes `id`
    TextureBase(const TextureBase&) = delete;
    TextureBase& operator=(const TextureBase&) = delete;

    // Binds `id` to `target` on the active unit.
    virtual void bind(GLenum target) const;
    // Makes `unit` (GL_TEXTURE0 + n, not n) active and binds `id` to the texture's own target there.
    virtual void bindToUnit(GLenum unit) const = 0;

    GLuint id = 0;
    std::string name; // base name of the source file; empty for an empty texture
    // Tells this texture from every other one made in this run, even where GL hands out a deleted
    // texture's id again and the allocator its address: what is worked out once per texture keys on it.
    const uint64_t serial;
};

class Texture : public TextureBase {
public:
    // Decodes the image file `path` (relative to the data root); unreadable or undecodable is fatal.
    Texture(bool flipVertically, bool mipmaps, GLenum internalFormat, std::string path);
    // Allocates level 0 without data and sets no parameters: the framebuffer that owns it does.
    Texture(GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type);

    void bindToUnit(GLenum unit) const override;
};

class Texture3D : public TextureBase {
public:
    // A size x size x size cube from an image of `size` slices side by side: texel (x, y, z) is image
    // pixel (column y * size + x, row z), rows counted from the first decoded row.
    Texture3D(int size, GLenum internalFormat, std::string path);

    void bindToUnit(GLenum unit) const override;
};

namespace assets {

// Starts decoding the images of the texture folder on worker threads, as the texture map will ask for
// them; the map's loads then take the decoded pixels instead of decoding one file after another.
// Optional: without it every texture decodes on the GL thread.
void prefetchTextureFolder();

} // namespace assets
