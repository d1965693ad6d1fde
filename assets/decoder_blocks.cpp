// Every block starts with a header holding its size, so a freed block can be kept and a later request
// can be checked against it. Only large blocks are kept: the rows of one image and its compressed
// data, a few megabytes each, as many as two workers and the GL thread hold at once.
#include "assets/decoder_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace assets {

static constexpr size_t kKeptFrom = size_t(1) << 20;
static constexpr size_t kMaxKept = 8;

namespace {

struct alignas(16) Header {
    size_t size;
};

struct Kept {
    std::mutex lock;
    bool keeping = false;
    std::vector<Header*> blocks;
};

// Never destroyed at exit: a fatal error may end the process while workers still decode.
Kept& kept() {
    static Kept* state = new Kept();
    return *state;
}

Header* headerOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

// The smallest kept block that holds `size` bytes, taken out of the list; null when none does.
Header* takeKept(size_t size) {
    Kept& state = kept();
    std::lock_guard<std::mutex> guard(state.lock);
    auto best = state.blocks.end();
    for (auto it = state.blocks.begin(); it != state.blocks.end(); ++it)
        if ((*it)->size >= size && (best == state.blocks.end() || (*it)->size < (*best)->size)) best = it;
    if (best == state.blocks.end()) return nullptr;
    Header* header = *best;
    state.blocks.erase(best);
    return header;
}

} // namespace

void* allocateDecoderBlock(size_t size) {
    Header* header = size >= kKeptFrom ? takeKept(size) : nullptr;
    if (!header) {
        if (size > SIZE_MAX - sizeof(Header)) return nullptr;
        header = static_cast<Header*>(malloc(sizeof(Header) + size));
        if (!header) return nullptr;
        header->size = size;
    }
    return header + 1;
}

void* reallocateDecoderBlock(void* block, size_t size) {
    if (!block) return allocateDecoderBlock(size);
    const size_t held = headerOf(block)->size;
    if (held >= size) return block;
    void* grown = allocateDecoderBlock(size);
    if (!grown) return nullptr; // the old block stays the caller's, as with realloc
    memcpy(grown, block, held);
    freeDecoderBlock(block);
    return grown;
}

void freeDecoderBlock(void* block) {
    if (!block) return;
    Header* header = headerOf(block);
    if (header->size >= kKeptFrom) {
        Kept& state = kept();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.keeping && state.blocks.size() < kMaxKept) {
            state.blocks.push_back(header);
            return;
        }
    }
    free(header);
}

void keepDecoderBlocks(bool keep) {
    std::vector<Header*> dropped;
    {
        Kept& state = kept();
        std::lock_guard<std::mutex> guard(state.lock);
        state.keeping = keep;
        if (!keep) dropped.swap(state.blocks);
    }
    for (Header* header : dropped) free(header);
}

} // namespace assets
