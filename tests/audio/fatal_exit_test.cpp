// The fatal path with threads running: a fatal error while the song plays ends the process with
// status 1 on every run (the output is stopped, its callback finished, before the process goes down),
// one raised on another thread ends it the same way, and two at once write one message.
#include "app/logger.h"
#include "platform/audio.h"
#include "platform/fatal_exit.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <vector>

namespace {

std::vector<uint8_t> songBytes() {
    std::ifstream in(MOK_FIXTURES_DIR "/song/short.mp3", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The song is playing and the audio thread mixing it when the error comes.
void failWhilePlaying(int delayMs) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!platform::openAudio()) exit(2);
    std::vector<uint8_t> bytes = songBytes();
    platform::StreamHandle stream = platform::makeStream(bytes.data(), bytes.size());
    if (!stream || !platform::playStream(stream)) exit(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    logger->error("Mesh version %d is invalid!", 7);
}

TEST(FatalExit, WhileTheSongPlaysEveryRunEndsWithStatusOne) {
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EXIT(failWhilePlaying(run * 7), ::testing::ExitedWithCode(1),
                    "^ERROR: Mesh version 7 is invalid!$");
    }
}

// Once the hooks have run, the output callback has finished for good: the position stands still.
TEST(FatalExit, HooksLeaveNoAudioCallbackRunning) {
    auto stopThenWatch = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!platform::openAudio()) exit(2);
        std::vector<uint8_t> bytes = songBytes();
        platform::StreamHandle stream = platform::makeStream(bytes.data(), bytes.size());
        if (!stream || !platform::playStream(stream)) exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::runFatalExitHooks();
        const uint64_t stopped = platform::streamPosition(stream);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        exit(stopped > 0 && platform::streamPosition(stream) == stopped ? 0 : 4);
    };
    EXPECT_EXIT(stopThenWatch(), ::testing::ExitedWithCode(0), "");
}

TEST(FatalExit, AnErrorOnAnotherThreadEndsTheProcessWithStatusOne) {
    auto failOnWorker = [] {
        std::thread worker([] { logger->error("Couldn't open file %s", "data/a.png"); });
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    EXPECT_EXIT(failOnWorker(), ::testing::ExitedWithCode(1), "^ERROR: Couldn't open file data/a.png$");
}

TEST(FatalExit, TwoErrorsAtOnceWriteOneMessage) {
    auto failTwice = [] {
        std::thread first([] { logger->error("first"); });
        std::thread second([] { logger->error("second"); });
        first.join();
        second.join();
    };
    EXPECT_EXIT(failTwice(), ::testing::ExitedWithCode(1), "^ERROR: (first|second)$");
}

} // namespace
