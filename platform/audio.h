// Our audio layer: one SDL output device at 44100 Hz, 16-bit stereo, and MP3 streams decoded whole
// from memory up front so their length is exact. Streams play once from the start and are mixed by
// the device callback; the developer program also pauses them and moves them to another position.
// There is no looping, volume or effects.
//
//   platform::openAudio();                                  // opens the default output; false: see
//   lastAudioError() platform::StreamHandle s = platform::makeStream(bytes, size); platform::playStream(s);
//   double t = platform::streamBytesToSeconds(s, platform::streamPosition(s));
//   platform::destroyStream(s); platform::closeAudio();
//
// Call everything from one thread; the device callback runs on SDL's audio thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Major 2, minor 4 in the high 16 bits: the interface generation callers check for.
constexpr uint32_t kAudioVersion = 0x02040100;

constexpr int32_t kAudioFrequency = 44100;
constexpr int32_t kAudioChannels = 2;
constexpr int32_t kAudioBytesPerSample = 2;
constexpr int32_t kAudioBytesPerSecond = kAudioFrequency * kAudioChannels * kAudioBytesPerSample;

// What streamPosition() and streamLength() return for a handle that is not a stream.
constexpr uint64_t kInvalidStreamBytes = ~uint64_t(0);

// Non-zero for a live stream.
using StreamHandle = uint32_t;

enum AudioError : int32_t {
    kAudioOk = 0,
    kAudioErrorMemory = 1,   // out of memory
    kAudioErrorDriver = 3,   // no output device could be opened
    kAudioErrorHandle = 5,   // not a live stream
    kAudioErrorFormat = 6,   // the bytes are not a decodable MP3
    kAudioErrorInit = 8,     // openAudio() has not succeeded
    kAudioErrorAlready = 14, // openAudio() called twice
};

struct AudioInfo {
    uint32_t latencyMs = 0;    // one device buffer, rounded to the nearest millisecond
    int32_t frequency = 0;     // output samples per second
    int32_t bufferSamples = 0; // sample frames per device buffer
};

// Opens the default output device and starts it (it plays silence until a stream plays).
bool openAudio();
// kAudioVersion.
uint32_t audioVersion();
// The SDL output driver in use ("pulseaudio", "dummy", ...); "none" before openAudio().
const char* audioDriverName();
// The version of libmpg123 the decoder was built against, such as "1.31.2".
const char* audioDecoderVersion();
// Output figures measured when the device opened; zeros before openAudio().
AudioInfo audioInfo();
// The error of the last call that failed; calls that succeed set kAudioOk.
AudioError lastAudioError();

// Decodes `size` bytes of MP3; returns 0 on failure. The bytes are not needed after this returns.
// While a decode of the song started ahead waits to be handed over (platform/song_prefetch.h), only the
// first frames are decoded here, and the samples are taken when the stream is first played, moved or
// measured; if the rest does not decode then, that call and every later one fails with
// kAudioErrorFormat.
StreamHandle makeStream(const void* bytes, size_t size);
// Starts the stream where it stands (its beginning, the first time); playing again changes nothing.
bool playStream(StreamHandle stream);
// Stops the stream where it stands; playStream() goes on from there.
bool pauseStream(StreamHandle stream);
// Moves the stream to `bytes` of its PCM (rounded down to a whole sample frame, at most streamLength()),
// playing or not; streamPosition() answers it at once.
bool setStreamPosition(StreamHandle stream, uint64_t bytes);
// Bytes of decoded PCM the output has consumed, at most streamLength().
uint64_t streamPosition(StreamHandle stream);
// Bytes of decoded PCM in the stream.
uint64_t streamLength(StreamHandle stream);
// Seconds of output for `bytes` of the stream's PCM; negative for an unknown stream.
double streamBytesToSeconds(StreamHandle stream, uint64_t bytes);
bool destroyStream(StreamHandle stream);
// Destroys every stream and closes the device. Safe after SDL has been shut down as a whole.
void closeAudio();

} // namespace platform
