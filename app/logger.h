// The one console logger: progress lines, warnings and fatal errors on standard error, coloured on a
// terminal. A fatal error shows a message box and ends the process with status 1; nothing is written
// to a file and there is no level filtering beyond what each operation does.
#pragma once

#include <cstdint>

class LogSink {
public:
    // Console text attributes: bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity. `defaultAttribute`
    // holds one; on a terminal each level's value becomes the matching colour sequence.
    enum Attribute : int32_t { kDefault = 7, kDarkGrey = 8, kBrightRed = 12, kBrightYellow = 14 };
    // How colour reaches the console: unknown until the first colour change asks the terminal.
    enum class Console { Unknown, Terminal, Plain };

    LogSink() = default;
    virtual ~LogSink() = default;

    // Every operation formats printf-style into an 8000-byte buffer: at most 7999 characters.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[noreturn]] void error(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int32_t defaultAttribute = kDefault;
    Console console = Console::Unknown;

private:
    void setAttribute(int32_t attribute);
};

extern LogSink* logger;

// What a message was logged as, for a listener.
enum class LogLevel { Print, Warning };
// When set, receives every printed and warning message (without prefix or line feed) after it is
// written; the developer program keeps the last ones on screen. Debug and fatal messages are not
// passed on.
extern void (*logListener)(LogLevel level, const char* message);

// Installs a new sink as `logger`, deleting the one installed before.
void installLogger(LogSink* sink);

// For test processes that must outlive a fatal error (the fuzz harnesses and their replay test): the
// handler gets the formatted message in place of the whole fatal path and must not return (it throws
// back to the harness). nullptr puts the fatal path back.
void setFatalErrorHandlerForTests(void (*handler)(const char* message));
