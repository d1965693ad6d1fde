// A small pool of decoding threads over one list of files. Workers take the next file by a shared
// counter and publish each result through its own future; the GL thread waits only for the file it
// needs next, and decodes that file itself when no worker has begun it. Workers run below the GL
// thread's priority and touch nothing but their file's bytes and the decoder, never GL or the logger.
#include "assets/texture_prefetch.h"

#include "assets/decoder_blocks.h"
#include "platform/fsys.h"
#include "platform/thread_priority.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace assets {

static constexpr const char* kTextureFolder = "textures/";
static constexpr unsigned kMaxWorkers = 4;

namespace {

struct Slot {
    std::string path;     // relative to the data root, as the texture asks for it
    std::string fullPath; // made on the GL thread: workers read no globals
    std::promise<std::unique_ptr<DecodedPixels>> promise;
    std::future<std::unique_ptr<DecodedPixels>> result;
    std::atomic<bool> begun{false}; // a worker or the GL thread decodes this file
    bool taken = false;
};

struct Prefetch {
    int channels = 0;
    std::vector<Slot> slots;
    std::atomic<size_t> next{0};
    std::atomic<bool> stopping{false}; // no file is started once the pixels are no longer wanted
    std::vector<std::thread> workers;
};

// Never destroyed at exit: a fatal error on the GL thread may end the process while workers still
// decode, and they must not find their state gone.
Prefetch* running = nullptr;

// Null when the file cannot be read whole or is a DDS file (its decoder is not known to be safe off
// the GL thread): the GL thread then reads and decodes it itself.
std::unique_ptr<DecodedPixels> decodeFile(const std::string& fullPath, int channels) {
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    if (fsys::readWholeFile(fullPath, bytes, size) != fsys::ReadResult::Ok) return nullptr;
    if (size >= 4 && memcmp(bytes.data(), "DDS ", 4) == 0) return nullptr;
    auto decoded = std::make_unique<DecodedPixels>(bytes.data(), size, channels);
    return decoded->pixels ? std::move(decoded) : nullptr;
}

void work(Prefetch* prefetch) {
    platform::lowerThisThreadsPriority();
    for (size_t i = prefetch->next++; i < prefetch->slots.size() && !prefetch->stopping;
         i = prefetch->next++) {
        Slot& slot = prefetch->slots[i];
        if (slot.begun.exchange(true)) continue; // the GL thread came to it first
        slot.promise.set_value(decodeFile(slot.fullPath, prefetch->channels));
    }
}

} // namespace

void startTexturePrefetch(int channels) {
    if (running) return;
    std::vector<std::string> files;
    // A folder that cannot be listed is reported when the textures load, in its turn.
    if (!fsys::tryListFiles(fsys::buildDataPath(kTextureFolder), files)) return;
    running = new Prefetch();
    running->channels = channels;
    keepDecoderBlocks(true); // the files are decoded one after another, mostly into equal sizes
    running->slots = std::vector<Slot>(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        Slot& slot = running->slots[i];
        slot.path = kTextureFolder + files[i];
        slot.fullPath = fsys::buildDataPath(slot.path);
        slot.result = slot.promise.get_future();
    }
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
    for (unsigned i = 0; i < workers && i < files.size(); ++i) running->workers.emplace_back(work, running);
}

std::unique_ptr<DecodedPixels> takePrefetchedTexture(const std::string& path, int channels) {
    if (!running || channels != running->channels) return nullptr;
    for (Slot& slot : running->slots) {
        if (slot.path != path || slot.taken) continue;
        slot.taken = true;
        // With the workers behind (a busy machine), decoding here is sooner than waiting for one.
        if (!slot.begun.exchange(true)) return decodeFile(slot.fullPath, running->channels);
        return slot.result.get();
    }
    return nullptr;
}

void finishTexturePrefetch() {
    if (!running) return;
    running->stopping = true;
    for (std::thread& worker : running->workers) worker.join();
    delete running;
    running = nullptr;
    keepDecoderBlocks(false);
}

} // namespace assets
