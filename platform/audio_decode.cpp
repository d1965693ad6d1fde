// MP3 decoding over libmpg123 with a memory reader: the decoder pulls the bytes through read/seek
// callbacks, so the caller's buffer is never copied or written.
#include "platform/audio_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mpg123.h>
#include <sys/types.h>

namespace platform {

// Turns an MP3 held in memory into 16-bit stereo samples. Both entry points run the same decode(),
// which sets the output format, hooks the memory callbacks into libmpg123, opens the stream and
// lets readAll() collect the samples; they differ in how many samples are enough. The read and
// seek callbacks share one cursor on decode()'s stack, so the decoder must be closed before
// decode() returns.
static constexpr long kRate = 44100;
static constexpr int kChannels = 2;
static constexpr size_t kReadChunkBytes = 64 * 1024;

struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
};

static mpg123_ssize_t readMemory(void* handle, void* out, size_t count) {
    MemoryReader& reader = *static_cast<MemoryReader*>(handle);
    // Comparing first keeps the unsigned subtraction from wrapping. With 100 bytes and the offset
    // at 90, a request for 64 copies 10; the next returns 0, which libmpg123 takes as the end of
    // input.
    size_t left = reader.offset < reader.size ? reader.size - reader.offset : 0;
    size_t n = std::min(count, left);
    if (n > 0) memcpy(out, reader.data + reader.offset, n);
    reader.offset += n;
    return mpg123_ssize_t(n);
}

static off_t seekMemory(void* handle, off_t offset, int whence) {
    MemoryReader& reader = *static_cast<MemoryReader*>(handle);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(reader.offset) : off_t(reader.size);
    off_t target = base + offset;
    // The end itself is a valid target; a read there gives 0 bytes. A refused seek leaves the
    // offset alone: in a 100-byte buffer, SEEK_END with -128 lands on -28 and returns -1.
    if (target < 0 || target > off_t(reader.size)) return -1;
    reader.offset = size_t(target);
    return target;
}

// Only one output format is allowed, so libmpg123 converts whatever the file holds to it.
static bool configure(mpg123_handle* decoder, std::string& error) {
    if (mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0) != MPG123_OK ||
        mpg123_format_none(decoder) != MPG123_OK ||
        mpg123_format(decoder, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        error = mpg123_strerror(decoder);
        return false;
    }
    return true;
}

// Reads to the end, or until at least `enough` samples are in.
static bool readAll(mpg123_handle* decoder, std::vector<int16_t>& pcm, size_t enough, std::string& error) {
    std::vector<unsigned char> chunk(kReadChunkBytes);
    for (;;) {
        size_t got = 0;
        int status = mpg123_read(decoder, chunk.data(), chunk.size(), &got);
        size_t samples = got / sizeof(int16_t);
        // Samples are stored before the status is looked at, because the call that reports the end
        // can also deliver the last of them.
        if (samples > 0) {
            size_t oldSamples = pcm.size();
            pcm.resize(oldSamples + samples);
            memcpy(pcm.data() + oldSamples, chunk.data(), samples * sizeof(int16_t));
        }
        // `enough` counts single int16 values, not stereo frames.
        if (status == MPG123_DONE || (status == MPG123_OK && pcm.size() >= enough)) return true;
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(decoder, &rate, &channels, &encoding);
            if (rate != kRate || channels != kChannels || encoding != MPG123_ENC_SIGNED_16) {
                error = "unsupported output format";
                return false;
            }
            continue;
        }
        if (status != MPG123_OK) {
            error = mpg123_plain_strerror(status);
            return false;
        }
    }
}

static bool decode(const void* bytes, size_t size, std::vector<int16_t>& pcm, size_t enough,
                   std::string& error) {
    pcm.clear();
    int status = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &status);
    if (!decoder) {
        error = mpg123_plain_strerror(status);
        return false;
    }
    MemoryReader reader{static_cast<const uint8_t*>(bytes), size, 0};
    bool ok = configure(decoder, error) &&
              mpg123_replace_reader_handle(decoder, readMemory, seekMemory, nullptr) == MPG123_OK;
    if (ok && mpg123_open_handle(decoder, &reader) != MPG123_OK) {
        error = mpg123_strerror(decoder);
        ok = false;
    }
    if (ok) ok = readAll(decoder, pcm, enough, error);
    // A stream can open and reach its end without giving a sample; that counts as a failure too.
    if (ok && pcm.empty()) {
        error = "no audio frames";
        ok = false;
    }
    mpg123_close(decoder);
    mpg123_delete(decoder);
    // Samples decoded before an error are dropped, so the caller never gets part of a song.
    if (!ok) pcm.clear();
    return ok;
}

bool decodeMp3(const void* bytes, size_t size, std::vector<int16_t>& pcm, std::string& error) {
    return decode(bytes, size, pcm, SIZE_MAX, error);
}

// One sample is enough, so reading stops at the first chunk that arrives with MPG123_OK; damage
// further in goes unnoticed here.
bool probeMp3(const void* bytes, size_t size, std::string& error) {
    std::vector<int16_t> first;
    return decode(bytes, size, first, 1, error);
}

} // namespace platform
