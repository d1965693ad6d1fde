// Decoding the song ahead: the MP3 is read and decoded on a worker thread while the window opens and
// the textures load, and the song's stream takes the samples when it is made. Optional: without it,
// or when anything about it differs, the stream decodes the bytes it is given as before, so every
// message and error stays where it was.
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

} // namespace platform
