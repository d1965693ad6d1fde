// RIFF/WAVE writer: a 44-byte canonical header and interleaved little-endian 16-bit frames.
#include "wav_writer.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace songsynth {

namespace {

// Builds the whole WAV file in memory and writes it with one call. The size check comes first,
// then a header whose length fields are worked out from the frame count, then one left and right
// pair per frame. The output is opened only when the bytes are complete, so rejected input leaves
// an existing file untouched.
void putU32(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(value >> (8 * i)));
}

void putU16(std::vector<unsigned char>& out, uint16_t value) {
    out.push_back((unsigned char)(value & 0xFF));
    out.push_back((unsigned char)(value >> 8));
}

// Full scale maps to 32767 on both sides, so -1.0 becomes -32767. Louder samples are clamped
// before the cast, because converting an out-of-range double to int16_t is undefined.
int16_t toPcm16(float sample) {
    double scaled = std::round(double(sample) * 32767.0);
    if (scaled > 32767.0) scaled = 32767.0;
    if (scaled < -32768.0) scaled = -32768.0;
    return int16_t(scaled);
}

} // namespace

bool writeWav16(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                int sampleRate, std::string& error) {
    const uint32_t channels = 2, bytesPerSample = 2;
    const uint64_t dataBytes = uint64_t(left.size()) * channels * bytesPerSample;
    // The RIFF size field stores 36 plus the data bytes in 32 bits, hence the limit. The product
    // is computed in 64 bits so that it cannot wrap before this test.
    if (left.size() != right.size() || dataBytes > 0xFFFFFFFFull - 36) {
        error = path + ": too long for a WAV file";
        return false;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(size_t(44 + dataBytes));
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    putU32(bytes, uint32_t(36 + dataBytes));
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putU32(bytes, 16);
    putU16(bytes, 1); // PCM
    putU16(bytes, uint16_t(channels));
    putU32(bytes, uint32_t(sampleRate));
    putU32(bytes, uint32_t(sampleRate) * channels * bytesPerSample);
    putU16(bytes, uint16_t(channels * bytesPerSample));
    putU16(bytes, 16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    putU32(bytes, uint32_t(dataBytes));
    for (size_t i = 0; i < left.size(); ++i) {
        putU16(bytes, uint16_t(toPcm16(left[i])));
        putU16(bytes, uint16_t(toPcm16(right[i])));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open makes the write a no-op and leaves the stream failed, so this test catches a
    // bad path too.
    if (!out) {
        error = path + ": cannot write the WAV file";
        return false;
    }
    return true;
}

} // namespace songsynth
