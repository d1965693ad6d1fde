// Helper programs run to their end: output and status collected, a program that cannot start reported,
// and one that outlives its time limit killed together with the children it started. Children fed
// through their input pipe, as the capture feeds its encoder.
#include "platform/subprocess.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// Whether the process `pid` has ended (gone, or a zombie waiting for its parent to reap it).
static bool hasEnded(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && line.compare(nameEnd + 2, 1, "Z") == 0;
}

TEST(RunProgram, CollectsOutputAndErrorWithTheExitStatus) {
    platform::ProgramResult result =
        platform::runProgram({"sh", "-c", "echo first; echo second >&2; exit 3"}, 10);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, "first\nsecond\n");
}

TEST(RunProgram, ReportsAProgramThatCannotStart) {
    platform::ProgramResult result = platform::runProgram({"/nonexistent/mok-no-such-program"}, 10);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.status, -1);
    EXPECT_NE(result.output.find("/nonexistent/mok-no-such-program"), std::string::npos) << result.output;
}

TEST(RunProgram, KillsAProgramThatOutlivesItsTimeLimitWithItsChildren) {
    // The shell prints the id of a background sleep, then waits far beyond the limit.
    const auto before = std::chrono::steady_clock::now();
    platform::ProgramResult result = platform::runProgram({"sh", "-c", "sleep 60 & echo $!; wait"}, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30)) << "not killed in time";
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.status, -1);
    const std::string pid = result.output.substr(0, result.output.find('\n'));
    ASSERT_FALSE(pid.empty()) << result.output;
    EXPECT_NE(result.output.find("(killed after 1 s)"), std::string::npos) << result.output;
    // SIGKILL lands asynchronously; give the sleep a moment to go.
    for (int tries = 0; tries < 100 && !hasEnded(pid); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(hasEnded(pid)) << "the program's own child " << pid << " outlived it";
}

// A child fed through its input pipe that stops reading early (an encoder that failed): the writes
// fail instead of killing us with SIGPIPE, and its exit status still comes back.
TEST(ChildInput, AChildThatStopsReadingFailsTheWritesAndKeepsItsStatus) {
    platform::ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.start({"sh", "-c", "head -c 1000 >/dev/null; exit 4"}, true, error)) << error;
    const std::vector<char> frame(1 << 20, 'x');
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i) failed = !child.write(frame.data(), frame.size());
    EXPECT_TRUE(failed) << "64 MB went into a child that reads 1000 bytes";
    EXPECT_FALSE(child.finish());
}

TEST(ChildInput, EveryByteReachesAChildThatReadsSlowly) {
    const std::string copy = testing::TempDir() + "mok_child_input_copy";
    platform::ChildProcess child;
    std::string error;
    // dd reads the pipe in small blocks, so most writes are taken in several parts.
    ASSERT_TRUE(child.start({"dd", "bs=517", "status=none", "of=" + copy}, true, error)) << error;
    std::vector<char> bytes(3 << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 4093);
    for (size_t at = 0; at < bytes.size(); at += 1 << 20)
        ASSERT_TRUE(child.write(bytes.data() + at, 1 << 20));
    ASSERT_TRUE(child.finish());
    std::ifstream written(copy, std::ios::binary);
    const std::vector<char> got((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    std::remove(copy.c_str());
    EXPECT_TRUE(got == bytes) << "the child got " << got.size() << " of " << bytes.size()
                              << " bytes, or others";
}
