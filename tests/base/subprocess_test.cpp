// Helper programs run to their end: output and status collected, a program that cannot start reported,
// and one that outlives its time limit killed together with the children it started.
#include "platform/subprocess.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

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
