// Logger: formatting, console colours as ANSI sequences on a terminal, and the fatal path.
#include "app/logger.h"

#include "platform/fatal_exit.h"
#include "platform/message_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static constexpr size_t kMessageBufferBytes = 8000;

LogSink* logger = nullptr;
void (*logListener)(LogLevel level, const char* message) = nullptr;

// Set only by test processes that must outlive a fatal error.
static void (*fatalErrorHandler)(const char* message) = nullptr;

void setFatalErrorHandlerForTests(void (*handler)(const char* message)) {
    fatalErrorHandler = handler;
}

void installLogger(LogSink* sink) {
    if (logger && logger != sink) delete logger;
    logger = sink;
}

// The formatted text is written as is, never used as a format again, so a '%' in a file name survives.
static void formatMessage(char (&buffer)[kMessageBufferBytes], const char* format, va_list args) {
    memset(buffer, 0, sizeof buffer);
    vsnprintf(buffer, sizeof buffer, format, args);
}

static void writeText(const char* text) { fputs(text, stderr); }

static const char* ansiFor(int32_t attribute) {
    switch (attribute) {
    case LogSink::kDarkGrey: return "\033[90m";
    case LogSink::kBrightRed: return "\033[91m";
    case LogSink::kBrightYellow: return "\033[93m";
    default: return "\033[0m";
    }
}

// Colour is a terminal matter: when standard error is a file or a pipe the text stays plain.
void LogSink::setAttribute(int32_t attribute) {
    if (console == Console::Unknown) console = isatty(STDERR_FILENO) ? Console::Terminal : Console::Plain;
    if (console == Console::Terminal) writeText(ansiFor(attribute));
}

void LogSink::print(const char* format, ...) {
    char buffer[kMessageBufferBytes];
    va_list args;
    va_start(args, format);
    formatMessage(buffer, format, args);
    va_end(args);
    writeText(buffer);
    writeText("\n");
    if (logListener) logListener(LogLevel::Print, buffer);
}

// Debug messages stay silent; the arguments are still formatted so bad formats show up in tests.
void LogSink::debug(const char* format, ...) {
    char buffer[kMessageBufferBytes];
    va_list args;
    va_start(args, format);
    formatMessage(buffer, format, args);
    va_end(args);
}

void LogSink::warning(const char* format, ...) {
    char buffer[kMessageBufferBytes];
    va_list args;
    va_start(args, format);
    formatMessage(buffer, format, args);
    va_end(args);
    setAttribute(kBrightYellow);
    writeText("WARNING: ");
    writeText(buffer);
    writeText("\n");
    setAttribute(defaultAttribute);
    if (logListener) logListener(LogLevel::Warning, buffer);
}

// Threads of our own (the audio output) are stopped before the box: the show is over, and nothing may
// still run when the process ends.
void LogSink::error(const char* format, ...) {
    if (fatalErrorHandler) {
        char message[kMessageBufferBytes];
        va_list args;
        va_start(args, format);
        formatMessage(message, format, args);
        va_end(args);
        fatalErrorHandler(message);
    }
    platform::enterFatalPath();
    char buffer[kMessageBufferBytes];
    va_list args;
    va_start(args, format);
    formatMessage(buffer, format, args);
    va_end(args);
    setAttribute(kBrightRed);
    writeText("ERROR: ");
    writeText(buffer);
    fflush(stderr);
    platform::runFatalExitHooks();
    platform::showFatalBox(buffer);
    // Leave the viewer's terminal in its own colours once the process is gone.
    if (console == Console::Terminal) writeText("\033[0m");
    platform::endAfterFatalError();
}
