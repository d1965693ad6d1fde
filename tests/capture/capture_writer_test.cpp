// The capture's writer thread: frames handed over by the renderer reach the sink whole, once each and
// in order, however slowly the sink takes them; a sink that fails stops the renderer's pushes and
// keeps its reason. Run in the thread-checked build too (test.sh --tsan).
#include "app/capture_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bytes of frame `n`: a pattern no other frame has, so a buffer read while it is reused or freed
// shows up as a wrong byte.
std::vector<uint8_t> patternOf(int64_t n, size_t bytes) {
    std::vector<uint8_t> rgb(bytes);
    for (size_t i = 0; i < bytes; ++i) rgb[i] = uint8_t((uint64_t(n) * 131u + i * 7u) >> 1);
    return rgb;
}

// Checks every frame against its pattern on the writer thread; slow every few frames, so the queue
// runs full and the renderer has to wait. Fails at `failAt` when that is set.
class CheckingSink : public FrameSink {
public:
    CheckingSink(size_t bytes, int64_t failAt = -1) : bytes(bytes), failAt(failAt) {}
    bool open(std::string&) override { return true; }
    bool write(const CapturedFrame& frame, std::string& error) override {
        if (frame.songFrame == failAt) {
            error = "disk full at frame " + std::to_string(frame.songFrame);
            return false;
        }
        if (frame.songFrame % 5 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        order.push_back(frame.songFrame);
        if (frame.rgb != patternOf(frame.songFrame, bytes)) damaged.push_back(frame.songFrame);
        return true;
    }
    bool commit(int64_t, std::string&) override { return true; }
    void discard() override {}

    const size_t bytes;
    const int64_t failAt;
    std::vector<int64_t> order;   // written frames, read only after finish()
    std::vector<int64_t> damaged; // frames whose bytes were not their own
};

} // namespace

TEST(FrameWriter, EveryFrameReachesASlowSinkWholeOnceAndInOrder) {
    constexpr int64_t kFrames = 400;
    constexpr size_t kBytes = 64 * 48 * 3;
    CheckingSink sink(kBytes);
    FrameWriter writer(sink, 3);
    for (int64_t n = 0; n < kFrames; ++n) ASSERT_TRUE(writer.push({n, patternOf(n, kBytes)})) << n;
    ASSERT_TRUE(writer.finish()) << writer.error();
    EXPECT_EQ(writer.framesWritten(), kFrames);
    ASSERT_EQ(sink.order.size(), size_t(kFrames));
    for (int64_t n = 0; n < kFrames; ++n) EXPECT_EQ(sink.order[size_t(n)], n);
    EXPECT_TRUE(sink.damaged.empty()) << sink.damaged.size() << " frames damaged, first " << sink.damaged[0];
}

TEST(FrameWriter, AFailingSinkStopsThePushesAndKeepsItsReason) {
    constexpr size_t kBytes = 16;
    CheckingSink sink(kBytes, 7);
    FrameWriter writer(sink, 2);
    int64_t pushed = 0;
    while (pushed < 1000 && writer.push({pushed, patternOf(pushed, kBytes)})) ++pushed;
    EXPECT_LT(pushed, 1000) << "pushes went on after the sink failed";
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(writer.error(), "disk full at frame 7");
    EXPECT_EQ(writer.framesWritten(), 7);
    EXPECT_EQ(sink.order.size(), 7u) << "frames were written after the failure";
}
