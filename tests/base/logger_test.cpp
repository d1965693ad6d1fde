// Logger formatting: prefixes, newlines, the message bound, verbatim arguments and the silent debug.
#include "app/logger.h"
#include "support/fatal.h"

#include <gtest/gtest.h>
#include <string>

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The debug call leaves no trace in the expected text, while print and warning each end in exactly
// one newline. Capturing has to start before the first message, or that message would go to the
// real stderr.
TEST(Logger, LevelsWriteTheirPrefixesAndNewlines) {
    LogSink sink;
    CaptureStderr();
    sink.print("Loading song %s", "data/kelmo_10.mp3");
    sink.warning("Track %d skipped", 3);
    sink.debug("demo init");
    EXPECT_EQ(GetCapturedStderr(), "Loading song data/kelmo_10.mp3\nWARNING: Track 3 skipped\n");
}

// The argument itself holds conversions. If the finished text were used as a format string again,
// its %d and %s would read arguments that were not passed.
TEST(Logger, ArgumentsAreWrittenAsFormattedNotFormattedAgain) {
    LogSink sink;
    CaptureStderr();
    sink.print("%s", "100%done %d %s");
    EXPECT_EQ(GetCapturedStderr(), "100%done %d %s\n");
}

// The newline is added after the cut, so 9000 characters come out as 7999 plus the newline.
TEST(Logger, MessagesStopAt7999Characters) {
    LogSink sink;
    std::string longText(9000, 'x');
    CaptureStderr();
    sink.print("%s", longText.c_str());
    EXPECT_EQ(GetCapturedStderr(), std::string(7999, 'x') + "\n");
}

// The console kind is set by hand because captured stderr is not a terminal. The colour reset
// follows the warning's newline.
TEST(Logger, TerminalGetsColourAroundWarningsOnly) {
    LogSink sink;
    sink.console = LogSink::Console::Terminal;
    CaptureStderr();
    sink.debug("silent");
    sink.print("plain");
    sink.warning("careful");
    EXPECT_EQ(GetCapturedStderr(), "plain\n\033[93mWARNING: careful\n\033[0m");
}

// EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
// closing $ makes a trailing newline fail the match.
TEST(Logger, ErrorEndsWithStatusOneAndNoNewline) {
    LogSink sink;
    EXPECT_EXIT(sink.error("Couldn't open file %s", "data/x.png"), ::testing::ExitedWithCode(1),
                "^ERROR: Couldn't open file data/x.png$");
}
