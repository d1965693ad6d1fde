// The fuzz harness's shared parts: fatal errors turned into exceptions through the logger's handler for
// tests, and a scratch folder for parsers that read only from files.
#include "fuzz_harness.h"

#include "app/logger.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fuzz {

namespace {

// libFuzzer may close standard error to silence the logger; the harness keeps its own copy for reports.
FILE* reportStream = stderr;

// Runs in place of the fatal path; the message still reaches standard error as the program writes it.
void throwFatal(const char* message) {
    fprintf(stderr, "ERROR: %s\n", message);
    throw FatalError(message);
}

class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mokvart-fuzz.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            perror("mkdtemp");
            abort();
        }
        root = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

ScratchFolder& scratch() {
    static ScratchFolder folder;
    return folder;
}

} // namespace

void endInputsAtFatalErrors() {
    static bool keptReportStream = false;
    if (!keptReportStream) {
        int copy = dup(STDERR_FILENO);
        if (copy >= 0) reportStream = fdopen(copy, "w");
        if (!reportStream) reportStream = stderr;
        keptReportStream = true;
    }
    if (!logger) installLogger(new LogSink());
    setFatalErrorHandlerForTests(throwFatal);
}

void endProcessAtFatalErrors() {
    setFatalErrorHandlerForTests(nullptr);
}

void runInput(Entry entry, const uint8_t* data, size_t size) {
    try {
        entry(data, size);
    } catch (const FatalError&) {
    }
}

std::string scratchPath(const std::string& relative) {
    return (scratch().root / relative).string();
}

void writeScratchFile(const std::string& relative, const uint8_t* data, size_t size) {
    std::filesystem::path path = scratch().root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!file) {
        fprintf(reportStream, "fuzz harness: cannot write %s\n", path.c_str());
        abort();
    }
}

void removeScratchFile(const std::string& relative) {
    std::error_code ignored;
    std::filesystem::remove(scratch().root / relative, ignored);
}

void failProperty(const char* what) {
    fprintf(reportStream, "fuzz harness: %s\n", what);
    fflush(reportStream);
    abort();
}

} // namespace fuzz
