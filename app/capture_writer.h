// Output of the capture program: where finished pictures go (numbered PNG files, one PNG file, or an
// H.264 video muxed with the song's matching audio) and the writer thread that feeds them, so that
// encoding never stalls rendering. No frame is dropped: a full queue makes the renderer wait.
//
//   Mp4Sink sink(path, width, height, fps, audio);   // or PngFolderSink / PngFileSink
//   FrameWriter writer(sink);
//   writer.push({frame, std::move(rgb)});            // false once the sink has failed
//   writer.finish();                                 // drains the queue; then sink.commit(...)
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/subprocess.h"

// One rendered picture: RGB bytes, top row first, and its frame number counted from the song's start.
struct CapturedFrame {
    int64_t songFrame = 0;
    std::vector<uint8_t> rgb;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Opens the output; false with `error` set when it cannot.
    virtual bool open(std::string& error) = 0;
    // Writes one frame; false with `error` set when it cannot.
    virtual bool write(const CapturedFrame& frame, std::string& error) = 0;
    // Makes the output final under its real name after `frames` frames; false with `error` set.
    virtual bool commit(int64_t frames, std::string& error) = 0;
    // Removes everything not yet committed.
    virtual void discard() = 0;
};

// DIR/frame_NNNNNN.png, each file complete under its name or absent.
class PngFolderSink : public FrameSink {
public:
    PngFolderSink(std::string folder, int32_t width, int32_t height);
    bool open(std::string& error) override;
    bool write(const CapturedFrame& frame, std::string& error) override;
    bool commit(int64_t, std::string&) override { return true; }
    void discard() override {}

private:
    std::string folder;
    int32_t width, height;
};

// One picture in one file.
class PngFileSink : public FrameSink {
public:
    PngFileSink(std::string path, int32_t width, int32_t height);
    bool open(std::string& error) override;
    bool write(const CapturedFrame& frame, std::string& error) override;
    bool commit(int64_t frames, std::string& error) override;
    void discard() override;

private:
    std::string path, partPath;
    int32_t width, height;
};

// The song's PCM (44100 Hz 16-bit stereo, interleaved) from which a video takes its audio.
struct SongAudio {
    const std::vector<int16_t>* pcm = nullptr;
    int32_t sampleRate = 44100;
    int32_t channels = 2;
};

// Frames piped raw to ffmpeg as H.264 yuv420p into a part file; on commit the audio of exactly the
// frames written is cut from the song, encoded as AAC and muxed with the video into the final file.
class Mp4Sink : public FrameSink {
public:
    Mp4Sink(std::string path, int32_t width, int32_t height, int32_t fps, int64_t firstFrame,
            SongAudio audio);
    ~Mp4Sink() override;
    bool open(std::string& error) override;
    bool write(const CapturedFrame& frame, std::string& error) override;
    bool commit(int64_t frames, std::string& error) override;
    void discard() override;

private:
    bool writeAudioPart(int64_t frames, std::string& error);
    std::string path, videoPart, audioPart, muxPart;
    int32_t width, height, fps;
    int64_t firstFrame;
    SongAudio audio;
    platform::ChildProcess encoder;
};

class FrameWriter {
public:
    explicit FrameWriter(FrameSink& sink, size_t queueDepth = 4);
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Queues a frame, waiting while the queue is full; false once writing has failed.
    bool push(CapturedFrame frame);
    // Writes what is queued and stops the thread; false when any write failed (see error()).
    bool finish();
    int64_t framesWritten() const;
    std::string error() const;

private:
    void run();

    FrameSink& sink;
    size_t queueDepth;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<CapturedFrame> queue;
    bool closing = false;
    bool failed = false;
    int64_t written = 0;
    std::string failure;
    std::thread thread;
};
