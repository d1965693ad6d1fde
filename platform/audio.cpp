// Audio layer over SDL2 audio output. Streams hold their whole decoded PCM; the device callback mixes
// the playing ones and advances each stream's consumed-byte count, which is the playback position.
// The stream list changes only with the device locked; the counters are atomics, so the main thread
// reads positions without racing the audio thread.
#include "platform/audio.h"

#include "platform/audio_decode.h"
#include "platform/fatal_exit.h"
#include "platform/song_prefetch.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// 1024 frames (23 ms) keeps the dummy driver's pace closest to real time and the latency low.
static constexpr Uint16 kRequestedBufferFrames = 1024;
static constexpr size_t kMixChunkSamples = 4096;

struct AudioStream {
    StreamHandle handle = 0;
    std::vector<int16_t> pcm;
    uint64_t lengthBytes = 0;
    // A stream made while the song's decode-ahead ran holds a copy of its bytes instead of samples
    // until it is first played, moved or measured (see makeStream).
    std::vector<uint8_t> pendingBytes;
    bool samplesPending = false;
    bool samplesFailed = false;
    std::atomic<uint64_t> consumedBytes{0}; // the audio thread's, and a seek's with the device locked
    std::atomic<bool> playing{false};
};

static SDL_AudioDeviceID device = 0;
static AudioInfo outputInfo;
static AudioError lastErrorCode = kAudioOk;
static std::vector<std::unique_ptr<AudioStream>> streams;
static StreamHandle nextHandle = 1;
// Set on SDL's audio thread, so a stop requested from there never waits for itself.
static thread_local bool onAudioThread = false;

static bool succeed() {
    lastErrorCode = kAudioOk;
    return true;
}

static bool fail(AudioError code) {
    lastErrorCode = code;
    return false;
}

static void reportSdlError() {
    printf("SDL AudioError: %s\n", SDL_GetError());
    fflush(stdout);
    SDL_ClearError();
}

static AudioStream* findStream(StreamHandle handle) {
    for (auto& stream : streams)
        if (stream->handle == handle) return stream.get();
    return nullptr;
}

// Adds the stream's next samples to `mix`; a stream that has run out adds nothing and stays at its end.
static void mixStream(AudioStream& stream, int32_t* mix, size_t sampleCount) {
    if (!stream.playing.load(std::memory_order_relaxed)) return;
    uint64_t consumed = stream.consumedBytes.load(std::memory_order_relaxed);
    size_t first = size_t(consumed / kAudioBytesPerSample);
    size_t count = std::min(sampleCount, stream.pcm.size() - first);
    const int16_t* source = stream.pcm.data() + first;
    for (size_t i = 0; i < count; ++i) mix[i] += source[i];
    stream.consumedBytes.store(consumed + count * kAudioBytesPerSample, std::memory_order_release);
}

// Runs on SDL's audio thread with the device locked.
static void SDLCALL fillOutput(void*, Uint8* out, int byteCount) {
    onAudioThread = true;
    int16_t* samples = reinterpret_cast<int16_t*>(out);
    size_t sampleCount = size_t(byteCount) / kAudioBytesPerSample;
    int32_t mix[kMixChunkSamples];
    for (size_t done = 0; done < sampleCount;) {
        size_t chunk = std::min(kMixChunkSamples, sampleCount - done);
        std::fill(mix, mix + chunk, 0);
        for (auto& stream : streams) mixStream(*stream, mix, chunk);
        for (size_t i = 0; i < chunk; ++i) samples[done + i] = int16_t(std::clamp(mix[i], -32768, 32767));
        done += chunk;
    }
}

static uint32_t bufferMilliseconds(const SDL_AudioSpec& spec) {
    return uint32_t((uint64_t(spec.samples) * 1000 + uint64_t(spec.freq) / 2) / uint64_t(spec.freq));
}

// A fatal error ends the process without shut-down: the device is paused and closed first, which
// waits until SDL's audio thread has left the callback and finished, so nothing reads the streams
// while the process goes down.
static void stopOutputForFatalExit() {
    if (!device || onAudioThread || !SDL_WasInit(SDL_INIT_AUDIO)) return;
    SDL_PauseAudioDevice(device, 1);
    SDL_CloseAudioDevice(device);
    device = 0;
}

bool openAudio() {
    if (device) return fail(kAudioErrorAlready);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        reportSdlError();
        return fail(kAudioErrorDriver);
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kAudioFrequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kAudioChannels;
    wanted.samples = kRequestedBufferFrames;
    wanted.callback = fillOutput;
    // Rate, format and channels stay ours (SDL converts if the hardware differs); the buffer size is
    // the device's own, so the latency below is what the device really buffers.
    SDL_AudioSpec obtained{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!device) {
        reportSdlError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(kAudioErrorDriver);
    }
    outputInfo.frequency = obtained.freq;
    outputInfo.bufferSamples = obtained.samples;
    outputInfo.latencyMs = bufferMilliseconds(obtained);
    addFatalExitHook(stopOutputForFatalExit);
    SDL_PauseAudioDevice(device, 0);
    return succeed();
}

uint32_t audioVersion() {
    return kAudioVersion;
}

const char* audioDriverName() {
    const char* name = device ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "none";
}

const char* audioDecoderVersion() {
    return MOK_MPG123_VERSION;
}

AudioInfo audioInfo() {
    return outputInfo;
}

AudioError lastAudioError() {
    return lastErrorCode;
}

// The samples of a stream made ahead of them: those decoded ahead from the same bytes, or else decoded
// here. False, for good, when the bytes do not decode to the end after all.
static bool ensureSamples(AudioStream& stream) {
    if (stream.samplesPending) {
        stream.samplesPending = false;
        std::vector<int16_t> pcm;
        std::string reason;
        const std::vector<uint8_t>& bytes = stream.pendingBytes;
        if (takePrefetchedSong(bytes.data(), bytes.size(), pcm) ||
            decodeMp3(bytes.data(), bytes.size(), pcm, reason)) {
            SDL_LockAudioDevice(device);
            stream.pcm.swap(pcm);
            stream.lengthBytes = uint64_t(stream.pcm.size()) * kAudioBytesPerSample;
            SDL_UnlockAudioDevice(device);
        } else {
            stream.samplesFailed = true;
        }
        stream.pendingBytes = {};
    }
    return !stream.samplesFailed;
}

StreamHandle makeStream(const void* bytes, size_t size) {
    if (!device) return fail(kAudioErrorInit), 0;
    if (!bytes) return fail(kAudioErrorFormat), 0;
    auto stream = std::make_unique<AudioStream>();
    std::string reason;
    if (songDecodeAheadWaiting()) {
        // The song decodes ahead on its own thread: the stream is made at once, once its first frames
        // decode, and takes the samples when it is first played, moved or measured, so start-up goes
        // on meanwhile. The bytes are copied: the caller may free them when this returns.
        if (!probeMp3(bytes, size, reason)) return fail(kAudioErrorFormat), 0;
        const uint8_t* first = static_cast<const uint8_t*>(bytes);
        stream->pendingBytes.assign(first, first + size);
        stream->samplesPending = true;
    } else if (!decodeMp3(bytes, size, stream->pcm, reason)) {
        return fail(kAudioErrorFormat), 0;
    }
    stream->lengthBytes = uint64_t(stream->pcm.size()) * kAudioBytesPerSample;
    stream->handle = nextHandle++;
    if (nextHandle == 0) nextHandle = 1;
    StreamHandle handle = stream->handle;
    SDL_LockAudioDevice(device);
    streams.push_back(std::move(stream));
    SDL_UnlockAudioDevice(device);
    succeed();
    return handle;
}

bool playStream(StreamHandle handle) {
    AudioStream* stream = findStream(handle);
    if (!stream) return fail(kAudioErrorHandle);
    if (!ensureSamples(*stream)) return fail(kAudioErrorFormat);
    stream->playing.store(true, std::memory_order_relaxed);
    return succeed();
}

bool pauseStream(StreamHandle handle) {
    AudioStream* stream = findStream(handle);
    if (!stream) return fail(kAudioErrorHandle);
    stream->playing.store(false, std::memory_order_relaxed);
    return succeed();
}

// The device lock keeps the callback from storing its own advance over the new position.
bool setStreamPosition(StreamHandle handle, uint64_t bytes) {
    AudioStream* stream = findStream(handle);
    if (!stream) return fail(kAudioErrorHandle);
    if (!ensureSamples(*stream)) return fail(kAudioErrorFormat);
    constexpr uint64_t frameBytes = uint64_t(kAudioChannels) * kAudioBytesPerSample;
    uint64_t target = std::min(bytes, stream->lengthBytes) / frameBytes * frameBytes;
    SDL_LockAudioDevice(device);
    stream->consumedBytes.store(target, std::memory_order_release);
    SDL_UnlockAudioDevice(device);
    return succeed();
}

uint64_t streamPosition(StreamHandle handle) {
    AudioStream* stream = findStream(handle);
    if (!stream) return fail(kAudioErrorHandle), kInvalidStreamBytes;
    succeed();
    return stream->consumedBytes.load(std::memory_order_acquire);
}

uint64_t streamLength(StreamHandle handle) {
    AudioStream* stream = findStream(handle);
    if (!stream) return fail(kAudioErrorHandle), kInvalidStreamBytes;
    if (!ensureSamples(*stream)) return fail(kAudioErrorFormat), kInvalidStreamBytes;
    succeed();
    return stream->lengthBytes;
}

double streamBytesToSeconds(StreamHandle handle, uint64_t bytes) {
    if (!findStream(handle)) return fail(kAudioErrorHandle), -1.0;
    succeed();
    return double(bytes) / double(kAudioBytesPerSecond);
}

bool destroyStream(StreamHandle handle) {
    auto found =
        std::find_if(streams.begin(), streams.end(),
                     [handle](const std::unique_ptr<AudioStream>& s) { return s->handle == handle; });
    if (found == streams.end()) return fail(kAudioErrorHandle);
    // Taken out under the device lock: the callback walks `streams` and must never meet an empty
    // slot; the stream itself is destroyed after the lock, outside the audio thread's way.
    SDL_LockAudioDevice(device);
    std::unique_ptr<AudioStream> doomed = std::move(*found);
    streams.erase(found);
    SDL_UnlockAudioDevice(device);
    return succeed();
}

// SDL_Quit (the window's shut-down) may already have closed the device and the audio subsystem.
void closeAudio() {
    if (!device) return;
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    streams.clear();
    device = 0;
    outputInfo = AudioInfo{};
    succeed();
}

} // namespace platform
