// Image files of the texture folder decoded ahead of time on worker threads, so that decoding overlaps
// the launcher, the window and song start-up, and the files overlap each other. Only the decoding moves: each texture
// is still made, logged and uploaded on the GL thread, in listing order, and a file that cannot be
// read or decoded ahead is decoded there, so its error is logged in its turn with or without prefetch.
#pragma once

#include "assets/image_decoder.h"

#include <memory>
#include <string>

namespace assets {

// Starts decoding every file of the texture folder with `channels` forced (what the texture map asks
// for). Does nothing when a prefetch is already running.
void startTexturePrefetch(int channels);

// The decoded pixels of `path` (relative to the data root), waiting for the worker that has it, or
// decoded on the calling thread when no worker has begun it; null when the file was not prefetched
// with `channels`, could not be read, or is left to the GL thread. Each file is handed out once.
std::unique_ptr<DecodedPixels> takePrefetchedTexture(const std::string& path, int channels);

// Drops whatever was not taken: workers start no further file, and this waits for the files they
// are decoding.
void finishTexturePrefetch();

} // namespace assets
