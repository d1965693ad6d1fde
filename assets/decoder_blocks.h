// Memory for the image decoder, kept from one image to the next while the textures load. The images
// are mostly the same size, and a block handed back warm spares the kernel clearing fresh pages for
// every image; on a virtual machine that clearing cost more than the decoding itself.
#pragma once

#include <cstddef>

namespace assets {

// The decoder's malloc, realloc and free. Any thread; null when memory runs out.
void* allocateDecoderBlock(size_t size);
void* reallocateDecoderBlock(void* block, size_t size);
void freeDecoderBlock(void* block);

// While on, freed large blocks are kept (a few) and handed out again; turning it off frees those kept.
void keepDecoderBlocks(bool keep);

} // namespace assets
