// Capture output. Every file appears under its real name only when it is complete (written to a
// ".part" name first, then renamed), so an interrupted or failed run never leaves half a picture or
// half a video behind.
#include "app/capture_writer.h"

#include "app/capture_png.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

static constexpr const char* kPartSuffix = ".part";

// Writes a PNG under a part name and renames it into place.
static bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                     std::string& error) {
    // The part file sits in the same folder as the target, so the rename stays within one file
    // system.
    const std::string part = path + kPartSuffix;
    if (!writeRgbPng(part, width, height, rgb)) {
        std::error_code ignored;
        fs::remove(part, ignored);
        error = "cannot write " + path;
        return false;
    }
    std::error_code renameError;
    fs::rename(part, path, renameError);
    if (renameError) error = "cannot rename " + part + " to " + path + ": " + renameError.message();
    return !renameError;
}

// Creates and removes a part file next to `path`: the output can be written there.
static bool probeWritable(const std::string& path, std::string& error) {
    // Probing the part name leaves a finished file already at `path` untouched.
    const std::string part = path + kPartSuffix;
    FILE* file = fopen(part.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    fclose(file);
    std::error_code ignored;
    fs::remove(part, ignored);
    return true;
}

PngFolderSink::PngFolderSink(std::string folder, int32_t width, int32_t height)
    : folder(std::move(folder)), width(width), height(height) {}

bool PngFolderSink::open(std::string& error) {
    std::error_code made;
    fs::create_directories(folder, made);
    // An existing folder is not an error for create_directories, so the error code and a directory
    // test decide, not its return value.
    if (made || !fs::is_directory(folder)) {
        error = "cannot make the folder " + folder + (made ? ": " + made.message() : "");
        return false;
    }
    // The probe's name has no digits, so it cannot clash with a numbered picture.
    return probeWritable((fs::path(folder) / "frame_probe.png").string(), error);
}

bool PngFolderSink::write(const CapturedFrame& frame, std::string& error) {
    char name[40];
    // Frame 42 becomes frame_000042.png. Six digits is a minimum width: larger numbers get longer
    // names, which the buffer still holds.
    snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(frame.songFrame));
    return writePng((fs::path(folder) / name).string(), width, height, frame.rgb, error);
}

// The parameter has been moved from by the time partPath is built, hence this->path; it relies on
// `path` being declared before partPath.
PngFileSink::PngFileSink(std::string path, int32_t width, int32_t height)
    : path(std::move(path)), partPath(this->path + kPartSuffix), width(width), height(height) {}

bool PngFileSink::open(std::string& error) {
    return probeWritable(path, error);
}

// The picture stays under its part name until commit, so a run that fails later leaves an earlier
// file at `path` as it was.
bool PngFileSink::write(const CapturedFrame& frame, std::string& error) {
    if (writeRgbPng(partPath, width, height, frame.rgb)) return true;
    error = "cannot write " + path;
    return false;
}

bool PngFileSink::commit(int64_t frames, std::string& error) {
    std::error_code renameError;
    // With no frames there is no part file to rename; the result is then false with `error` left
    // unset.
    if (frames > 0) fs::rename(partPath, path, renameError);
    if (renameError) error = "cannot rename " + partPath + " to " + path + ": " + renameError.message();
    return frames > 0 && !renameError;
}

void PngFileSink::discard() {
    std::error_code ignored;
    fs::remove(partPath, ignored);
}

Mp4Sink::Mp4Sink(std::string path, int32_t width, int32_t height, int32_t fps, int64_t firstFrame,
                 SongAudio audio)
    : path(std::move(path)), width(width), height(height), fps(fps), firstFrame(firstFrame), audio(audio) {
    // Three separate part names, because the mux step reads the video and audio parts while it
    // writes the third.
    videoPart = this->path + ".video" + kPartSuffix;
    audioPart = this->path + ".audio" + kPartSuffix;
    muxPart = this->path + kPartSuffix;
}

Mp4Sink::~Mp4Sink() {
    // Covers runs that end without commit or discard. After either of them this repeats the
    // clean-up, so the encoder's finish() has to accept being called again.
    discard();
}

bool Mp4Sink::open(std::string& error) {
    if (!probeWritable(path, error)) return false;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Raw video has no header, so the pixel format, size and rate are stated before the input.
    // Each write must then supply exactly width * height * 3 bytes, or later pictures would shift.
    // yuv420p halves the colour planes, which is why the caller insists on even sides.
    return encoder.start({"ffmpeg",      "-hide_banner",
                          "-loglevel",   "error",
                          "-nostdin",    "-y",
                          "-f",          "rawvideo",
                          "-pix_fmt",    "rgb24",
                          "-video_size", size,
                          "-framerate",  std::to_string(fps),
                          "-i",          "pipe:0",
                          "-c:v",        "libx264",
                          "-preset",     "superfast",
                          "-crf",        "18",
                          "-pix_fmt",    "yuv420p",
                          "-f",          "mp4",
                          videoPart},
                         true, error);
}

bool Mp4Sink::write(const CapturedFrame& frame, std::string& error) {
    if (encoder.write(frame.rgb.data(), frame.rgb.size())) return true;
    error = "ffmpeg stopped taking frames for " + path;
    return false;
}

// The song's samples under frames [firstFrame, firstFrame + frames), silence past the song's end.
bool Mp4Sink::writeAudioPart(int64_t frames, std::string& error) {
    const int64_t rate = audio.sampleRate;
    // Both ends are rounded from the song's start rather than summed per frame, so no drift builds
    // up. At 44100 Hz and 60 fps a frame is 735 samples; at 24 fps it is 1837.5, so frame 1 begins
    // at sample 1838 and frame 2 at 3675.
    const int64_t begin = (firstFrame * rate + fps / 2) / fps;
    const int64_t end = ((firstFrame + frames) * rate + fps / 2) / fps;
    const int64_t available = int64_t(audio.pcm->size()) / audio.channels;
    // Zero-filled, so whatever the copy below does not reach stays silent.
    std::vector<int16_t> samples(size_t(end - begin) * size_t(audio.channels), 0);
    for (int64_t s = begin; s < end && s < available; ++s)
        for (int32_t c = 0; c < audio.channels; ++c)
            samples[size_t(s - begin) * size_t(audio.channels) + size_t(c)] =
                (*audio.pcm)[size_t(s) * size_t(audio.channels) + size_t(c)];
    FILE* file = fopen(audioPart.c_str(), "wb");
    const bool ok = file && fwrite(samples.data(), sizeof(int16_t), samples.size(), file) == samples.size();
    // Buffered data may only reach the disk on closing, so a failure here counts as a failed
    // write. The result also depends on `error`, which must therefore be empty on entry.
    if (file && fclose(file) != 0) error = "cannot write " + audioPart;
    if (!ok) error = "cannot write " + audioPart;
    return ok && error.empty();
}

bool Mp4Sink::commit(int64_t frames, std::string& error) {
    // The encoder has to end before the mux step opens its video part, since an MP4 is not
    // complete until its writer closes it.
    if (!encoder.finish()) {
        error = "ffmpeg could not encode the video " + videoPart;
        return false;
    }
    if (frames <= 0 || !writeAudioPart(frames, error)) return false;
    platform::ChildProcess mux;
    // Copies the encoded video as it is and encodes only the audio. The format, rate and channel
    // options stand before the second input because raw PCM does not describe itself. faststart
    // puts the index at the front, so playback can begin before the whole file is loaded.
    if (!mux.start({"ffmpeg",    "-hide_banner",
                    "-loglevel", "error",
                    "-nostdin",  "-y",
                    "-i",        videoPart,
                    "-f",        "s16le",
                    "-ar",       std::to_string(audio.sampleRate),
                    "-ac",       std::to_string(audio.channels),
                    "-i",        audioPart,
                    "-map",      "0:v:0",
                    "-map",      "1:a:0",
                    "-c:v",      "copy",
                    "-c:a",      "aac",
                    "-b:a",      "192k",
                    "-movflags", "+faststart",
                    "-f",        "mp4",
                    muxPart},
                   false, error))
        return false;
    if (!mux.finish()) {
        error = "ffmpeg could not mux the audio into " + muxPart;
        return false;
    }
    std::error_code renameError;
    // Renaming comes before discard(), which deletes whatever still has a part name; the finished
    // video has already left muxPart by then. If the rename fails, the muxed file is deleted with
    // the other parts.
    fs::rename(muxPart, path, renameError);
    if (renameError) error = "cannot rename " + muxPart + " to " + path + ": " + renameError.message();
    discard();
    return !renameError;
}

void Mp4Sink::discard() {
    // Ends the encoder first, so it is no longer writing to the part file being removed.
    encoder.finish();
    std::error_code ignored;
    for (const std::string& part : {videoPart, audioPart, muxPart}) fs::remove(part, ignored);
}

// The thread starts running inside this initialiser list. It must stay the last member declared,
// so that the mutex, queue and flags exist before run() uses them.
FrameWriter::FrameWriter(FrameSink& sink, size_t queueDepth)
    : sink(sink), queueDepth(queueDepth), thread([this] { run(); }) {}

FrameWriter::~FrameWriter() {
    finish();
}

bool FrameWriter::push(CapturedFrame frame) {
    std::unique_lock<std::mutex> lock(mutex);
    // Waking on failure as well as on free space keeps the renderer from waiting forever on a
    // writer thread that has already returned.
    changed.wait(lock, [this] { return queue.size() < queueDepth || failed; });
    if (failed || closing) return false;
    queue.push_back(std::move(frame));
    changed.notify_all();
    return true;
}

// Can be called repeatedly: the destructor calls it again after an explicit finish, and the
// joinable test skips the second join. The lock is released before joining because run() needs it
// to drain the queue.
bool FrameWriter::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = true;
    }
    changed.notify_all();
    if (thread.joinable()) thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    return !failed;
}

int64_t FrameWriter::framesWritten() const {
    std::lock_guard<std::mutex> lock(mutex);
    return written;
}

std::string FrameWriter::error() const {
    std::lock_guard<std::mutex> lock(mutex);
    return failure;
}

void FrameWriter::run() {
    while (true) {
        CapturedFrame frame;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Closing alone does not end the loop: frames still queued are written first, and the
            // thread returns once the queue is empty.
            changed.wait(lock, [this] { return !queue.empty() || closing; });
            if (queue.empty() || failed) return;
            frame = std::move(queue.front());
            queue.pop_front();
            // Wakes a push waiting for space. Both sides share one condition variable, each with
            // its own test.
            changed.notify_all();
        }
        std::string error;
        // Written without the lock, so rendering can queue more frames meanwhile. With a depth of
        // 4, up to four frames wait while a fifth is being written.
        const bool ok = sink.write(frame, error);
        std::lock_guard<std::mutex> lock(mutex);
        if (ok) {
            ++written;
            continue;
        }
        failed = true;
        failure = error;
        // Frames still waiting are dropped after a failure and do not count as written; the
        // wake-up lets a blocked push return false.
        queue.clear();
        changed.notify_all();
        return;
    }
}
