// Decoding the song ahead: the MP3 is read and decoded on a worker thread while the window opens and
// the textures load. A stream made meanwhile is made at once and takes the samples when it is first
// played or measured (platform/audio.h); samples decoded from other bytes are not taken, and the
// stream decodes its own then. Optional: without it, a stream decodes its bytes when it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Starts reading and decoding `fullPath` (a path as the file layer builds it) on a worker thread; what
// an earlier call decoded and nobody took is dropped.
void prefetchSongDecode(const std::string& fullPath);
// The samples decoded ahead, when they were decoded from exactly `bytes`: waits for the worker, hands
// them over once and returns true; false (and `pcm` untouched) otherwise.
bool takePrefetchedSong(const void* bytes, size_t size, std::vector<int16_t>& pcm);
// Whether a decode started ahead has not been handed over or dropped yet (it may have finished).
bool songDecodeAheadWaiting();

} // namespace platform
