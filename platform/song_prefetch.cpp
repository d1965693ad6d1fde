// One worker thread, one file. The worker touches only its own state (its bytes and the decoder);
// the hand-over waits for it to finish, so nothing is shared while it runs.
#include "platform/song_prefetch.h"

#include "platform/audio_decode.h"
#include "platform/fsys.h"
#include "platform/thread_priority.h"

#include <cstring>
#include <thread>

namespace platform {

namespace {

struct SongPrefetch {
    std::string fullPath;
    std::vector<uint8_t> bytes;
    std::vector<int16_t> pcm;
    bool decoded = false;
    std::thread worker;
};

// Never destroyed at exit: a fatal error may end the process while the worker still decodes.
SongPrefetch* running = nullptr;

// Below the GL thread, like the image decoders: the samples are first wanted when playback starts,
// long after the window, the textures and the shaders, which want a whole core meanwhile.
void decodeAhead(SongPrefetch* prefetch) {
    lowerThisThreadsPriority();
    int64_t size = 0;
    if (fsys::readWholeFile(prefetch->fullPath, prefetch->bytes, size) != fsys::ReadResult::Ok) return;
    std::string reason;
    prefetch->decoded = decodeMp3(prefetch->bytes.data(), prefetch->bytes.size(), prefetch->pcm, reason);
}

} // namespace

void prefetchSongDecode(const std::string& fullPath) {
    if (running) { // a second song: the first one's worker ends before its state goes
        if (running->worker.joinable()) running->worker.join();
        delete running;
    }
    running = new SongPrefetch;
    running->fullPath = fullPath;
    running->worker = std::thread(decodeAhead, running);
}

bool songDecodeAheadWaiting() {
    return running && running->worker.joinable();
}

bool takePrefetchedSong(const void* bytes, size_t size, std::vector<int16_t>& pcm) {
    if (!running || !running->worker.joinable()) return false;
    running->worker.join();
    const bool same = running->decoded && bytes && running->bytes.size() == size &&
                      std::memcmp(running->bytes.data(), bytes, size) == 0;
    if (same) pcm.swap(running->pcm);
    running->bytes = {};
    running->pcm = {};
    return same;
}

} // namespace platform
