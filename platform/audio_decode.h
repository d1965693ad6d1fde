// MP3 decoding for the audio layer: a whole file held in memory becomes 44100 Hz 16-bit stereo PCM in
// one go (libmpg123, gapless, so the sample count is exact). It does not stream, seek or play anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Decodes every frame of `bytes`; mono is duplicated to both channels and other rates are resampled.
// Returns false with a reason in `error` when the bytes are not a decodable MP3 or hold no audio.
bool decodeMp3(const void* bytes, size_t size, std::vector<int16_t>& pcm, std::string& error);
// Whether `bytes` open as an MP3 whose first frames decode, as decodeMp3 would begin: the quick check
// of a stream whose samples are still being decoded elsewhere.
bool probeMp3(const void* bytes, size_t size, std::string& error);

} // namespace platform
