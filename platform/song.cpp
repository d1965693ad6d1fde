// Song clock and audio start-up over our audio layer. The messages name what really plays the sound
// (SDL's output driver, libmpg123); the error codes are the audio layer's.
#include "platform/song.h"

#include "app/logger.h"

static constexpr uint32_t kExpectedAudioVersion = 0x0204;
static constexpr int32_t kRowsPerBeat = 8;

void platform::checkAudioVersion(uint32_t version) {
    uint32_t majorMinor = version >> 16;
    if (majorMinor != kExpectedAudioVersion)
        logger->error("Wrong version of the audio layer loaded (0x%x != 0x%x)", majorMinor,
                      kExpectedAudioVersion);
}

void initAudio() {
    if (!platform::openAudio())
        logger->error("Couldn't initialize audio. Error: %i", int(platform::lastAudioError()));
    uint32_t version = platform::audioVersion();
    platform::checkAudioVersion(version);
    logger->print("Using audio: SDL driver %s, mpg123 %s", platform::audioDriverName(),
                  platform::audioDecoderVersion());
    logger->print("Audio latency: %u ms", platform::audioInfo().latencyMs);
}

Song::Song(const std::string& fileName, double beatsPerMinute) : file(fileName) {
    stream = 0;
    bpm = beatsPerMinute;
    rowsPerBeat = kRowsPerBeat;
    logger->print("Loading song %s", file.getPath().c_str());
    stream = platform::makeStream(file.bytes(), size_t(file.byteSize()));
    if (!stream) logger->error("Couldn't create stream");
    latency = platform::audioInfo().latencyMs / 1000.0;
}

Song::~Song() {
    if (stream && !platform::destroyStream(stream)) logger->error("Couldn't free stream");
}

// The latency is subtracted from the byte count as a plain number, which moves it by less than one
// byte: the position can still reach the length once the stream has played out, as the end test of
// the main loop needs.
double Song::position() const {
    uint64_t bytes = platform::streamPosition(stream);
    double corrected = double(bytes) - latency;
    uint64_t truncated = corrected > 0.0 ? uint64_t(corrected) : 0;
    return platform::streamBytesToSeconds(stream, truncated);
}

// A stream made while the song still decoded ahead learns only here, or when first played, that the
// rest of the file does not decode: as fatal as a file that does not decode at all.
double Song::length() const {
    const uint64_t bytes = platform::streamLength(stream);
    if (bytes == platform::kInvalidStreamBytes) logger->error("Couldn't create stream");
    return platform::streamBytesToSeconds(stream, bytes);
}
