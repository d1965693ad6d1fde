// Our audio layer: one SDL output device at 44100 Hz, 16-bit stereo, and MP3 streams decoded whole
// from memory up front so their length is exact. Streams play once from the start and are mixed by
// the device callback; there is no seeking, pausing, looping, volume or effects.
//
//   audio::init();                                  // opens the default output; false: see lastError()
//   audio::StreamHandle s = audio::createStream(bytes, size);
//   audio::play(s);
//   double t = audio::bytesToSeconds(s, audio::position(s));
//   audio::freeStream(s); audio::free();
//
// Call everything from one thread; the device callback runs on SDL's audio thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio {

// Major 2, minor 4 in the high 16 bits: the interface generation callers check for.
constexpr uint32_t kVersion = 0x02040100;

constexpr int32_t kFrequency = 44100;
constexpr int32_t kChannels = 2;
constexpr int32_t kBytesPerSample = 2;
constexpr int32_t kBytesPerSecond = kFrequency * kChannels * kBytesPerSample;

// What position() and length() return for a handle that is not a stream.
constexpr uint64_t kInvalidBytes = ~uint64_t(0);

// Non-zero for a live stream.
using StreamHandle = uint32_t;

enum Error : int32_t {
    kOk = 0,
    kErrorMemory = 1,   // out of memory
    kErrorDriver = 3,   // no output device could be opened
    kErrorHandle = 5,   // not a live stream
    kErrorFormat = 6,   // the bytes are not a decodable MP3
    kErrorInit = 8,     // init() has not succeeded
    kErrorAlready = 14, // init() called twice
};

struct Info {
    uint32_t latencyMs = 0;    // one device buffer, rounded to the nearest millisecond
    int32_t frequency = 0;     // output samples per second
    int32_t bufferSamples = 0; // sample frames per device buffer
};

// Opens the default output device and starts it (it plays silence until a stream plays).
bool init();
// kVersion.
uint32_t version();
// The SDL output driver in use ("pulseaudio", "dummy", ...); "none" before init().
const char* driverName();
// The version of libmpg123 the decoder was built against, such as "1.31.2".
const char* decoderVersion();
// Output figures measured when the device opened; zeros before init().
Info info();
// The error of the last call that failed; calls that succeed set kOk.
Error lastError();

// Decodes `size` bytes of MP3; returns 0 on failure. The bytes are not needed after this returns.
StreamHandle createStream(const void* bytes, size_t size);
// Starts the stream where it stands (its beginning, the first time); playing again changes nothing.
bool play(StreamHandle stream);
// Bytes of decoded PCM the output has consumed, at most length().
uint64_t position(StreamHandle stream);
// Bytes of decoded PCM in the stream.
uint64_t length(StreamHandle stream);
// Seconds of output for `bytes` of the stream's PCM; negative for an unknown stream.
double bytesToSeconds(StreamHandle stream, uint64_t bytes);
bool freeStream(StreamHandle stream);
// Frees every stream and closes the device. Safe after SDL has been shut down as a whole.
void free();

} // namespace audio
